#include "platform/Prefabs.h"

#include "platform/GameObject.h"
#include "platform/Log.h"

#include <map>

struct Prefabs::Entry {
    const std::string* name { nullptr };
    Builder builder;
    // The object's name: the last part of the template's name.
    std::string objectName;
};

namespace {
// Templates are code registered once; they survive a process restart. A map keeps its entries
// where they are, so prepared references stay good.
std::map<std::string, Prefabs::Entry>& Registry()
{
    static std::map<std::string, Prefabs::Entry> registry;
    return registry;
}
}

void Prefabs::Register(const std::string& name, Builder builder)
{
    auto it = Registry().try_emplace(name).first;
    Entry& entry = it->second;
    entry.name = &it->first;
    entry.builder = std::move(builder);
    entry.objectName = name.substr(name.rfind('/') + 1);
}

bool Prefabs::Has(const std::string& name)
{
    return Registry().count(name) > 0;
}

std::vector<std::string> Prefabs::Names(const std::string& prefix)
{
    std::vector<std::string> out;
    for (auto& [name, entry] : Registry())
        if (name.rfind(prefix, 0) == 0)
            out.push_back(name);
    return out;
}

bool Prefabs::IsNamed(const Entry& entry, const std::string& name)
{
    return *entry.name == name;
}

const Prefabs::Entry* Prefabs::Find(const std::string& name)
{
    auto it = Registry().find(name);
    return it == Registry().end() ? nullptr : &it->second;
}

GameObject* Prefabs::Instantiate(
    const std::string& name, Vector3 position, float rotation, GameObject* parent)
{
    const Entry* entry = Find(name);
    if (!entry) {
        Log::Error("Prefabs: no template named '{}'", name);
        return nullptr;
    }
    return Instantiate(*entry, position, rotation, parent);
}

GameObject* Prefabs::Instantiate(const Entry& entry, Vector3 position, float rotation, GameObject* parent)
{
    // The object is placed before its components wake, so Awake sees its final position.
    GameObject* root = GameObject::Create(entry.objectName, parent);
    root->transform().SetPosition(position);
    root->transform().SetRotation(rotation);
    entry.builder(*root);
    return root;
}
