#pragma once

#include "items/InventoryEnum.h"

#include "platform/Component.h"
#include "platform/Rendering.h"

#include <string>
#include <vector>

// An item template as the bag sees it. Every item has one in the template folder "Prefab",
// named "Prefab/" + its base identifier; world items (dropped units) are copies of it.
class InventoryComponent : public Component {
public:
    static inline const std::string Folder { "Prefab" };

    // The most units one bag stack holds.
    int limit { 99 };
    Sprite icon;
    // The key under which the bag knows the template. The equipment store rewrites it to the
    // variant it has just granted.
    std::string item { "myItem" };
    InventoryEnum size { InventoryEnum::size1x1 };

    // The template asset of a path such as "Prefab/SwordCommon1", or null when there is no
    // such template or it carries no InventoryComponent. Each asset is built once per process
    // and kept across scenes, so a key written into it stays for the whole process, as an
    // asset's does.
    static InventoryComponent* Load(const std::string& path);
    // The template asset of an item's base identifier ("SwordCommon1"), as Load does.
    static InventoryComponent* Of(const std::string& id) { return Load(Folder + "/" + id); }
    // The assets of every template under a folder ("Prefab"), in name order.
    static std::vector<InventoryComponent*> LoadAll(const std::string& folder);
    // The template path an asset was loaded from, "" for a world copy.
    const std::string& templatePath() const { return path; }

private:
    std::string path;
};
