#pragma once

#include "Component.h"

#include <string>

// The loot roller. Its statics are the results of the last roll, read by other parts.
class ProbabilityArmor : public Component {
public:
    static ProbabilityArmor* instance;
    // Announcement text of the last rolled item, "" when the last roll dropped nothing.
    static std::string equipName;
    // Icon key of the last item: "Helmet", "Armor", "Shield" or "Weapon".
    static std::string typeFotHits;
    static std::string typeFinal;
    static std::string rarityFinal;
    // Level of the last item granted outside crafting; 0 at the start of every battle.
    static int lvlFinal;

    // Grants an item of a type ("Helmet", "Armor", "Shield", "Sword", "Bow") and a rarity
    // ("Common", "Rare", "Epic", "Legendary").
    static void ArmorAsReward(const std::string& type, const std::string& rarity, bool isCraft);

    static std::string RarityColor(const std::string& rarity);
};
