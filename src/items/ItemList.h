#pragma once

#include "platform/Component.h"

#include <string>
#include <vector>

// The stage loot ledger: what a run has won, credited when the player returns to the hub. The
// three lists always have the same length; entry i of each describes the same item.
class ItemList : public Component {
    struct Statics {
        std::vector<std::string> itemRarity {};
        std::vector<std::string> itemType {};
        std::vector<int> itemLvl {};
        float goldList { 0 };
        int runeUpgradeList { 0 };
        int sparePartsList { 0 };
        ItemList* instance { nullptr };
    };
    static Statics statics;
    static const bool resetRegistered;

public:
    static inline std::vector<std::string>& itemRarity = statics.itemRarity;
    // "Helmet", "Armor", "Shield", "Sword" or "Bow".
    static inline std::vector<std::string>& itemType = statics.itemType;
    static inline std::vector<int>& itemLvl = statics.itemLvl;
    static inline float& goldList = statics.goldList;
    static inline int& runeUpgradeList = statics.runeUpgradeList;
    static inline int& sparePartsList = statics.sparePartsList;
    static inline ItemList*& instance = statics.instance;

    void Awake() override { instance = this; }
    void OnDestroy() override
    {
        if (instance == this)
            instance = nullptr;
    }

    // Empties the lists and sets the totals to 0.
    static void Clear();
    static void Note(const std::string& rarity, const std::string& type, int lvl);
};
