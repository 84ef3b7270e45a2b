#pragma once

#include "platform/Math.h"

#include <functional>
#include <string>
#include <vector>

class GameObject;

// Object templates by name ("Prefab/" + id for items, "Enemy/Goblin", ...): each is code that
// builds the object with its components and the values the scene sets on them.
class Prefabs {
public:
    using Builder = std::function<void(GameObject& root)>;

    static void Register(const std::string& name, Builder builder);
    static bool Has(const std::string& name);
    static std::vector<std::string> Names(const std::string& prefix = "");

    // Creates the template's object at a position (and z-rotation), optionally under a parent;
    // null (and a log line) when no template has that name.
    static GameObject* Instantiate(
        const std::string& name, Vector3 position = {}, float rotation = 0, GameObject* parent = nullptr);

    // A template prepared for making many objects: found once, its object's name made once.
    // Entries live as long as the process; registering a name again changes the entry's code.
    struct Entry;
    static const Entry* Find(const std::string& name);
    // Whether a prepared entry is the template of that name.
    static bool IsNamed(const Entry& entry, const std::string& name);
    static GameObject* Instantiate(const Entry& entry, Vector3 position, float rotation, GameObject* parent);
};

// A template reference held by a scene object (the scene sets it, like a player template). It
// finds its template on first use and keeps it while the name stays the same.
struct PrefabRef {
    std::string name;
    mutable const Prefabs::Entry* prepared { nullptr };

    bool empty() const { return name.empty(); }
    GameObject* Instantiate(Vector3 position = {}, float rotation = 0, GameObject* parent = nullptr) const
    {
        if (!prepared || !Prefabs::IsNamed(*prepared, name))
            prepared = Prefabs::Find(name);
        if (!prepared)
            return Prefabs::Instantiate(name, position, rotation, parent); // logs the missing name
        return Prefabs::Instantiate(*prepared, position, rotation, parent);
    }
};
