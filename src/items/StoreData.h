#pragma once

#include "platform/Component.h"

#include <string>
#include <string_view>
#include <vector>

class InventoryComponent;

// One item variant of the registry, or the potion entry.
struct StoreItem {
    // Base identifier + "[" + level + "]"; "HealthPotion" for the potion; "" in a free slot.
    std::string name;
    // The title of the item panel; "" marks a free slot.
    std::string namepublic;
    // The panel text of the potion entry.
    std::string description;
    // The item template of the base identifier (icon, bag shape, stack limit).
    Ref<InventoryComponent> itemTemplate;
    float damage { 0 };
    float def { 0 };
    float agility { 0 };
    float intellect { 0 };
    // Stock the trade grid offers when it opens; acquisitions do not change it.
    int count { 0 };
    int lvl { 0 };
    // "Helmet", "Armor", "Shield" or "Weapon".
    std::string type;
    // "Sword" or "Bow" for weapons, "" otherwise.
    std::string subtype;

    bool IsFree() const { return namepublic.empty(); }
};

// The variant registry: a fixed number of slots, the game data's level-1 variants and the potion
// first, then free slots that the equipment store fills from the front.
class StoreData {
public:
    std::string storeName;
    std::vector<StoreItem> items;

    // The registry asset of that name: one per process, made from the registered game data on
    // first use and changed in place by the equipment store, like an asset in memory.
    static StoreData& Asset(const std::string& name);
    // Installs the game data of a registry (the content does, once).
    static void RegisterData(StoreData data);
    static bool HasData(const std::string& name);

    // Reads a registry file. Keys: "storeName", "freeSlots" (free slots appended after the
    // listed ones, 0 to 100000) and "items" (list of {"name", "namepublic", "description",
    // "damage", "def", "agility", "intellect", "count", "lvl", "type", "subtype"}). Templates
    // are not looked up here. On failure `error` names the entry and key; `out` is unchanged.
    static bool FromJson(std::string_view text, StoreData& out, std::string& error);

    // The first slot carrying a variant name, or -1.
    int IndexOf(const std::string& name) const;
    StoreItem* Find(const std::string& name);
    // The first free slot, or -1.
    int FirstFree() const;
    // The level-1 variant of a base identifier: the slot of level 1 whose name without its
    // last 3 characters is the identifier.
    const StoreItem* LevelOne(const std::string& id) const;

    // The stats of level `lvl` from a level-1 variant: damage and defence times 1.2, agility and
    // intelligence times 1.13, lvl - 1 times in succession in single precision (which is not the
    // same as one power).
    static StoreItem Scaled(const StoreItem& levelOne, int lvl);
    // The variant name of a base identifier at a level.
    static std::string VariantName(const std::string& id, int lvl);
    // The base identifier of a variant name, stripping the level suffix of `lvl`.
    static std::string BaseId(const std::string& variant, int lvl);
    // Length of the level suffix "[n]" of variant names.
    static int GetMinLength(int lvl);
};
