#pragma once

#include "platform/Component.h"

#include <string>
#include <vector>

// The stage loot ledger: what a run has won, credited when the player returns to the hub. The
// three lists always have the same length; entry i of each describes the same item.
class ItemList : public Component {
public:
    static std::vector<std::string> itemRarity;
    // "Helmet", "Armor", "Shield", "Sword" or "Bow".
    static std::vector<std::string> itemType;
    static std::vector<int> itemLvl;
    static float goldList;
    static int runeUpgradeList;
    static int sparePartsList;
    static ItemList* instance;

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
