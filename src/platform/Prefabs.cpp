#include "platform/Prefabs.h"

#include "platform/GameObject.h"
#include "platform/Log.h"

#include <map>

namespace {
// Templates are code registered once; they survive a process restart.
std::map<std::string, Prefabs::Builder>& Registry()
{
    static std::map<std::string, Prefabs::Builder> registry;
    return registry;
}
}

void Prefabs::Register(const std::string& name, Builder builder) { Registry()[name] = std::move(builder); }

bool Prefabs::Has(const std::string& name) { return Registry().count(name) > 0; }

std::vector<std::string> Prefabs::Names(const std::string& prefix)
{
    std::vector<std::string> out;
    for (auto& [name, builder] : Registry())
        if (name.rfind(prefix, 0) == 0)
            out.push_back(name);
    return out;
}

GameObject* Prefabs::Instantiate(const std::string& name, Vector3 position, float rotation, GameObject* parent)
{
    auto it = Registry().find(name);
    if (it == Registry().end()) {
        Log::Error("Prefabs: no template named '{}'", name);
        return nullptr;
    }
    // The object is placed before its components wake, so Awake sees its final position.
    GameObject* root = GameObject::Create(name.substr(name.rfind('/') + 1), parent);
    root->transform().SetPosition(position);
    root->transform().SetRotation(rotation);
    it->second(*root);
    return root;
}
