#include "items/ItemList.h"

#include "platform/ProcessState.h"

std::vector<std::string> ItemList::itemRarity;
std::vector<std::string> ItemList::itemType;
std::vector<int> ItemList::itemLvl;
float ItemList::goldList { 0 };
int ItemList::runeUpgradeList { 0 };
int ItemList::sparePartsList { 0 };
ItemList* ItemList::instance { nullptr };

namespace {
const bool registered = ProcessState::Register("ItemList", [] {
    ItemList::Clear();
    ItemList::instance = nullptr;
});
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
