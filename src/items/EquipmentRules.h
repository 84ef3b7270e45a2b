#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

enum ClassChar : int32_t;
class GameObject;
class ItemCatalogue;
class StoreData;
struct StoreItem;

// What equipping means, whichever screen shows it: the four slots and the keys that save what
// each holds, the bow that needs both hands, what an item puts on its wearer's rig and the class
// its weapon gives, and the main stats as the sum of what is worn. The equipment store
// (InventoryShop) applies these rules to its slots and its registry.
class EquipmentRules {
public:
    // The four slots in the order the store walks them.
    enum Slot { Helmet = 0, Armor = 1, Shield = 2, Weapon = 3 };
    // A slot's item type and its three keys in the save store: the variant name, the catalogue
    // index and whether the slot is filled.
    struct SlotKeys {
        const char* type;
        const char* nameKey;
        const char* indexKey;
        const char* flagKey;
    };
    static const std::array<SlotKeys, 4> slotKeys;

    // The slot of an item type ("Helmet", "Armor", "Shield", "Weapon"), or -1.
    static int SlotOf(const std::string& type);

    // The four stats an item adds to the main stats.
    struct Stats {
        float damage { 0 };
        float def { 0 };
        float agility { 0 };
        float intellect { 0 };

        static Stats Of(const StoreItem& item);
        Stats& operator+=(const Stats& other);
        Stats& operator-=(const Stats& other);
        Stats operator-() const;
    };
    // Adds to the main stats, which refreshes the passive skills and saves.
    static void AddToMainStats(const Stats& stats);
    // Sets the four main stats to 0, before the saved equipment is put on again.
    static void ClearMainStats();

    // What a slot's keys say it holds.
    struct Saved {
        bool filled { false };
        std::string variant;
        int catalogueIndex { 0 };
    };
    static Saved Read(Slot slot);
    static void WriteName(Slot slot, const std::string& variant);
    // The slot is filled with the item of a catalogue index.
    static void WriteFilled(Slot slot, int catalogueIndex);
    // The slot is empty; its name and catalogue index keep their values.
    static void WriteEmpty(Slot slot);

    // The registry slot named `variant` whose base identifier is catalogue entry `index`'s id,
    // or null.
    static StoreItem* Find(
        StoreData& store, const ItemCatalogue& catalogue, const std::string& variant, int index);
    // A bow needs both hands: putting a shield on takes an equipped bow off, and putting a bow
    // on takes the shield off. The slot that must be emptied when `item` goes into `slot`, if any.
    static std::optional<Slot> PushedOut(
        Slot slot, const StoreItem& item, StoreData& store, const ItemCatalogue& catalogue);

    // Shows an item on its wearer's rig (helmets and armour by their catalogue id, shields and
    // weapons by their sprite id) and gives the class it asks for: a shield or a sword makes a
    // Warrior, a bow an Archer.
    static void PutOn(GameObject* wearer, Slot slot, const StoreItem& item, const std::string& catalogueId,
        const std::string& spriteId);
    // Takes a slot's item off the rig; for the weapon slot the subtype says which hand.
    static void TakeOff(GameObject* wearer, Slot slot, const std::string& subtype);
    static void SetClass(GameObject* wearer, ClassChar classChar);
};
