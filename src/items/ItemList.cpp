/*
 * Holds the stage loot in one static record that Note extends and Clear empties.
 */
#include "items/ItemList.h"

#include "platform/ProcessState.h"

ItemList::Statics ItemList::statics;
// Assigning in place keeps the header's references to these fields valid.
const bool ItemList::resetRegistered = ProcessState::Register("ItemList", [] { statics = {}; });

namespace {
}

void ItemList::Clear()
{
    itemRarity.clear();
    itemType.clear();
    itemLvl.clear();
    goldList = 0;
    runeUpgradeList = 0;
    sparePartsList = 0;
}

void ItemList::Note(const std::string& rarity, const std::string& type, int lvl)
{
    itemRarity.push_back(rarity);
    itemType.push_back(type);
    itemLvl.push_back(lvl);
}
