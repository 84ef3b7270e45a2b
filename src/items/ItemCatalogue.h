#pragma once

#include "items/InventoryEnum.h"

#include <string>
#include <string_view>
#include <vector>

// One equipment kind of the catalogue. Its position in the list is its catalogue index, which
// the equipment store saves; indexes 0 to 3 are the starting weapon, shield, armour and helmet.
struct CatalogueEntry {
    // The base identifier, also the name of the item template ("Prefab/" + id).
    std::string id;
    // The identifier under which the character rig equips it.
    std::string spriteId;
    // Catalogue codes: rarity -1, 1, 2, 3; type 9 helmet, 8 armour, 7 shield, 6 weapon; class
    // 2 sword, 7 bow (weapons only).
    int rarity { 0 };
    int type { 0 };
    int itemClass { 0 };
};

// What an item template carries besides its icon: the stack limit and the bag shape.
struct ItemTemplateInfo {
    std::string id;
    int limit { 99 };
    InventoryEnum size { InventoryEnum::size1x1 };
};

// The ordered item catalogue, with the template data of every item (the catalogue's entries and
// the extra templates such as the potion).
class ItemCatalogue {
public:
    static constexpr int TypeHelmet = 9;
    static constexpr int TypeArmor = 8;
    static constexpr int TypeShield = 7;
    static constexpr int TypeWeapon = 6;
    static constexpr int ClassSword = 2;
    static constexpr int ClassBow = 7;

    std::vector<CatalogueEntry> items;
    std::vector<ItemTemplateInfo> templates;

    // The name of an item's picture on the character rig; the content paints it under that name.
    static std::string RigSprite(const std::string& spriteId) { return "items/rig/" + spriteId; }

    // The catalogue of the game, installed by the content; empty until then.
    static const ItemCatalogue& Main();
    static void SetMain(ItemCatalogue catalogue);

    // Reads the catalogue file. Keys: "entries" (list of {"id", "spriteId", "rarity", "type",
    // "itemClass", "limit", "size"}) and "templates" (list of {"id", "limit", "size"}); "size"
    // is a shape name such as "size2x3". On failure `error` names the entry and key and `out`
    // is left as it was.
    static bool FromJson(std::string_view text, ItemCatalogue& out, std::string& error);

    // The first entry with that id, or -1.
    int IndexOf(const std::string& id) const;
    const CatalogueEntry* Find(const std::string& id) const;
    const CatalogueEntry* At(int index) const;
    const ItemTemplateInfo* Template(const std::string& id) const;

    // 9, 8, 7 or 6 for "Helmet", "Armor", "Shield" and "Weapon" (also "Sword", "Bow"); 0 else.
    static int TypeCode(const std::string& type);
    // The item type name of a catalogue type code ("Weapon" for 6), "" for an unknown code.
    static std::string TypeName(int code);
};
