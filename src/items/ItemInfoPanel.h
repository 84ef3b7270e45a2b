#pragma once

#include "platform/Rendering.h"

#include <array>
#include <string>

class Button;
class GameObject;
class Image;
class Text;
struct CatalogueEntry;
struct StoreItem;

// The equipment screen's item panel: the picture, title, rarity, level and stats of one item
// (a bag item's stats compared with what its slot holds), its count in the bag, and the equip,
// unequip and disassembly buttons. The scene builds and wires the widgets; any may be missing.
// The panel only shows: what the buttons do is the equipment store's.
class ItemInfoPanel {
public:
    GameObject* itemPanel { nullptr };
    Text* textTitle { nullptr };
    Text* textBody { nullptr };
    Text* textCount { nullptr };
    Image* imageItem { nullptr };
    Image* imageBG { nullptr };
    Button* buttonEquip { nullptr };
    Button* buttonUnequip { nullptr };
    Button* buttonDisassemble { nullptr };
    Button* buttonDisassembleLeg { nullptr };
    Text* textDisassemble { nullptr };
    Text* textLegParts { nullptr };
    Text* textLegEssence { nullptr };
    // The texts the panel last showed, kept whether or not their widgets exist.
    std::string infoTitle;
    std::string infoBody;
    std::string infoCount;
    // Backgrounds of the item picture by rarity index.
    std::array<Sprite, 4> avatarBGSprite { Sprite { "items/ui/bg0" }, Sprite { "items/ui/bg1" },
        Sprite { "items/ui/bg2" }, Sprite { "items/ui/bg3" } };

    // The four stat lines of an item, each with its difference to `against` when given.
    static std::string StatLines(const StoreItem& shown, const StoreItem* against);

    // An equipped item (its catalogue entry, if any, gives the rarity): Unequip instead of
    // Equip; outside the battle no disassembly. `canEquip` enables the buttons.
    void ShowEquipped(
        const StoreItem& item, const CatalogueEntry* entry, int bagCount, const Sprite& icon, bool canEquip);
    // The potion: its description, neither Equip nor Unequip, outside the battle no disassembly.
    void ShowPotion(const StoreItem& item, int bagCount, const Sprite& icon, bool canEquip);
    // What taking the shown item apart yields: its spare parts, and for a Legendary one an essence.
    struct Yield {
        int spareParts { 0 };
        bool legendary { false };
    };
    // A bag item, compared with the slot's item when one is equipped: Equip; outside the battle
    // the disassembly button (the plain or the Legendary one) with what it yields.
    void ShowBagItem(const StoreItem& item, const StoreItem* equipped, const CatalogueEntry* entry,
        int bagCount, const Sprite& icon, bool canEquip, Yield yield);
    bool IsOpen() const;
    void Close();

private:
    void ShowTexts(const std::string& title, const std::string& body, int bagCount);
    // Shows the background of the entry's rarity; returns the rarity's coloured name.
    std::string ShowRarity(const CatalogueEntry* entry);
    void Open(bool equipped, bool canEquip, const Sprite& icon);
    void HideDisassembly();
};
