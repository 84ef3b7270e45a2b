/*
 * Builds an item template from its prefab the first time its path is asked for and hands out the
 * same object afterwards, by way of a process-wide map keyed by path. Load calls Holder before it
 * looks into the map, because Holder recreates a missing parent object and empties the map at the
 * same time.
 */
#include "items/InventoryComponent.h"

#include "platform/GameObject.h"
#include "platform/Prefabs.h"
#include "platform/ProcessState.h"

#include <map>

namespace {
struct Assets {
    Ref<GameObject> holder;
    std::map<std::string, Ref<InventoryComponent>> loaded;
};

Assets& TheAssets()
{
    static Assets assets;
    return assets;
}

const bool registered = ProcessState::Register("InventoryComponent", [] { TheAssets() = Assets {}; });

// Assets live under one inactive object that survives scene changes: inactive, so that their
// colliders and renderers take no part in any scene.
GameObject* Holder()
{
    Assets& a = TheAssets();
    if (!a.holder) {
        GameObject* h = GameObject::Create("ItemTemplates");
        h->SetActive(false);
        DontDestroyOnLoad(h);
        a.holder = h;
        // The templates were children of the holder that is gone, so their entries are dropped
        // with it.
        a.loaded.clear();
    }
    return a.holder.get();
}
}

InventoryComponent* InventoryComponent::Load(const std::string& path)
{
    GameObject* holder = Holder();
    Assets& a = TheAssets();
    // An entry whose reference has become empty counts as not loaded, and the template is built
    // again below.
    if (auto it = a.loaded.find(path); it != a.loaded.end() && it->second)
        return it->second.get();
    if (!Prefabs::Has(path))
        return nullptr;
    GameObject* object = Prefabs::Instantiate(path, {}, 0, holder);
    if (!object)
        return nullptr;
    auto* component = object->GetComponent<InventoryComponent>();
    if (!component) {
        Destroy(object);
        return nullptr;
    }
    component->path = path;
    a.loaded[path] = component;
    return component;
}

std::vector<InventoryComponent*> InventoryComponent::LoadAll(const std::string& folder)
{
    std::vector<InventoryComponent*> out;
    for (const std::string& name : Prefabs::Names(folder + "/")) {
        if (auto* c = Load(name))
            out.push_back(c);
    }
    return out;
}
