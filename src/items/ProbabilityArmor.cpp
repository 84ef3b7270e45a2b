/*
 * Rolls item types and rarities and turns them into ledger notes or granted equipment. Kill drops
 * go only to ItemList, while the granting paths convert type and rarity to catalogue codes, let
 * PickFromCatalogue choose an entry and pass its id to the equipment store through Grant.
 * FinalReward decides between a fixed reward and the random GetArmor. The results are shared
 * statics that later rolls overwrite, so a caller must read equipName and the others before
 * rolling again.
 */
#include "items/ProbabilityArmor.h"

#include "core/GameState.h"
#include "core/Hits.h"
#include "core/SoundManager.h"
#include "core/UIScript.h"
#include "items/InventoryShop.h"
#include "items/ItemCatalogue.h"
#include "items/ItemList.h"
#include "items/ItemRarity.h"

#include "platform/Log.h"
#include "platform/ProcessState.h"
#include "platform/Random.h"

ProbabilityArmor::Statics ProbabilityArmor::statics;
const bool ProbabilityArmor::resetRegistered
    = ProcessState::Register("ProbabilityArmor", [] { statics = {}; });

namespace {
int PercentRoll() { return Random::Range(1, 101); }

// Any armed rune raises the drop chance in AddItemInList, whereas only the rune at index 1 shifts
// the rarity tables.
bool AnyRune()
{
    for (bool on : GameState::isActiveRune) {
        if (on)
            return true;
    }
    return false;
}

bool EpicRune()
{
    return GameState::isActiveRune[1];
}

bool IsWeapon(const std::string& type) { return type == "Sword" || type == "Bow"; }

int ClassOf(const std::string& weapon) { return weapon == "Bow" ? ItemCatalogue::ClassBow : ItemCatalogue::ClassSword; }

void NoticeInventory() { UIScript::isNotifInventory = true; }
}

std::string ProbabilityArmor::RarityColor(const std::string& rarity) { return ItemRarity::Color(rarity); }

// Helmet, Armor and Shield each get a quarter of the rolls; the remaining quarter is split evenly,
// leaving Sword and Bow 12.5 % each.
std::string ProbabilityArmor::RollType()
{
    switch (Random::Range(0, 4)) {
    case 0:
        return "Helmet";
    case 1:
        return "Armor";
    case 2:
        return PercentRoll() <= 50 ? "Sword" : "Bow";
    default:
        return "Shield";
    }
}

// The limits are cumulative and must ascend. With 60, 80 and 93, rolls 1 to 60 are Common, 61 to
// 80 Rare, 81 to 93 Epic and 94 to 100 Legendary, which gives 60, 20, 13 and 7 %.
std::string ProbabilityArmor::RarityOf(int r, int common, int rare, int epic)
{
    if (r <= common)
        return "Common";
    if (r <= rare)
        return "Rare";
    if (r <= epic)
        return "Epic";
    return "Legendary";
}

std::string ProbabilityArmor::RarityA(int roll)
{
    // Table A: the upper row starts at stage level 10.
    if (GameState::lvlGeneral < 10)
        return EpicRune() ? RarityOf(roll, 40, 70, 85) : RarityOf(roll, 60, 80, 93);
    return EpicRune() ? RarityOf(roll, 40, 70, 91) : RarityOf(roll, 65, 81, 95);
}

std::string ProbabilityArmor::RarityB(int roll)
{
    // Table B: the upper row starts above stage level 10.
    if (GameState::lvlGeneral <= 10)
        return EpicRune() ? RarityOf(roll, 40, 70, 85) : RarityOf(roll, 50, 75, 90);
    // The two tables switch rows at different points: at stage level 10 exactly, RarityA already
    // uses its upper row while this one still uses the lower. Here the index 1 rune moves
    // Legendary from 6 % to 15 %.
    return EpicRune() ? RarityOf(roll, 35, 65, 85) : RarityOf(roll, 60, 80, 94);
}

void ProbabilityArmor::AddItemInList(int lvl, bool g)
{
    // A sure drop takes the roll 1, which passes even the smallest threshold, 8. Its type and
    // rarity are still random.
    chance = g ? 1 : PercentRoll();
    const bool upper = GameState::lvlGeneral >= 10;
    // The threshold is the drop chance in percent: 15 below stage level 10 and 8 from there on,
    // each 7 higher with a rune armed.
    const int threshold = upper ? (AnyRune() ? 15 : 8) : (AnyRune() ? 22 : 15);
    // Cleared before the early return, so an empty name tells KillLoot that nothing dropped.
    equipName.clear();
    if (chance > threshold)
        return;
    const std::string type = RollType();
    const std::string rarity = RarityA(PercentRoll());
    ItemList::Note(rarity, type, lvl);
    // The name keeps "Sword" or "Bow", while the icon key below merges both into "Weapon".
    equipName = RarityColor(rarity) + rarity + " " + type + "</color>";
    typeFotHits = IsWeapon(type) ? "Weapon" : type;
}

void ProbabilityArmor::KillLoot(Vector3 at)
{
    if (GameState::arena)
        return;
    AddItemInList(GameState::lvlGeneral, false);
    if (!equipName.empty()) {
        Hits::AddHit(at, equipName, Color { 1, 1, 1, 1 }, 2, typeFotHits);
        equipName.clear();
    }
    if (Random::Range(1, 101) <= 17) {
        // The bonus is an integer division: at stage level 7 it is 3, so the 2 to 5 rolled becomes
        // 5 to 8 gold. This roll is independent of the item drop.
        const int gold = Random::Range(2, 6) + GameState::lvlGeneral / 2;
        Hits::AddHit(at, "+" + std::to_string(gold), Color { 1, 0.92156863f, 0.015686275f, 1 }, 2, "coin");
        ItemList::goldList += static_cast<float>(gold);
        SoundManager::_PlaySound(SoundId::Coin);
    }
}

void ProbabilityArmor::GetArmor()
{
    const std::string rolled = RollType();
    const bool weapon = IsWeapon(rolled);
    const std::string type = weapon ? "Weapon" : rolled;
    const std::string subtype = weapon ? rolled : "";
    const std::string rarity = RarityB(PercentRoll());
    // The catalogue files swords and bows under one weapon type and tells them apart by class; for
    // other types the class is passed as 0 and PickFromCatalogue ignores it.
    const std::string id = PickFromCatalogue(ItemRarity::CatalogueCode(rarity), ItemCatalogue::TypeCode(type),
        weapon ? ClassOf(subtype) : 0);
    if (!id.empty())
        Grant(id, GameState::lvlGeneral, type, subtype);
    equipName = RarityColor(rarity) + rarity + " " + type + "</color>";
    typeFotHits = type;
    NoticeInventory();
}

void ProbabilityArmor::GetArmorChest(const std::string& needRar)
{
    const std::string rolled = RollType();
    const bool weapon = IsWeapon(rolled);
    const std::string type = weapon ? "Weapon" : rolled;
    const std::string subtype = weapon ? rolled : "";
    const std::string id = PickFromCatalogue(ItemRarity::CatalogueCode(needRar), ItemCatalogue::TypeCode(type),
        weapon ? ClassOf(subtype) : 0);
    if (!id.empty())
        Grant(id, GameState::lvlMax + 1, type, subtype);
    equipName = RarityColor(needRar) + needRar + " " + type + "</color>";
    NoticeInventory();
}

void ProbabilityArmor::ArmorAsReward(const std::string& type, const std::string& rarity, bool isCraft)
{
    armorList.clear();
    equipName = RarityColor(rarity) + rarity + " " + type + "</color>";
    const bool weapon = IsWeapon(type);
    const std::string itemType = weapon ? "Weapon" : type;
    const std::string subtype = weapon ? type : "";
    const std::string id = PickFromCatalogue(ItemRarity::CatalogueCode(rarity), ItemCatalogue::TypeCode(itemType),
        weapon ? ClassOf(type) : 0);
    // A craft uses craftLvl, which must be set beforehand, and leaves lvlFinal untouched. Other
    // rewards take their level from lvlArmor in the arena and from lvlGeneral elsewhere, and
    // record it.
    if (isCraft) {
        // Crafting during an arena run grants nothing.
        if (!GameState::arena && !id.empty())
            Grant(id, craftLvl, itemType, subtype);
    } else {
        const int level = GameState::arena ? GameState::lvlArmor : GameState::lvlGeneral;
        lvlFinal = level;
        if (!id.empty())
            Grant(id, level, itemType, subtype);
    }
    typeFinal = itemType;
    rarityFinal = rarity;
    typeFotHits = itemType;
}

void ProbabilityArmor::FinalReward(int lvl)
{
    struct Reward {
        const char* type;
        const char* rarity;
    };
    static const Reward table[] = {
        { "Bow", "Common" },
        { "Helmet", "Rare" },
        { "Armor", "Rare" },
        { "Sword", "Epic" },
        { "Shield", "Rare" },
        { "Helmet", "Common" },
        { "Sword", "Rare" },
        { "Armor", "Epic" },
        { "Shield", "Legendary" },
        { "Bow", "Epic" },
        { "Helmet", "Rare" },
    };
    if (lvl <= 0)
        return;
    // The table covers levels 1 to 11, so this bound must move with its length. Level 1 reads
    // entry 0, a Common Bow, and level 11 reads entry 10, a Rare Helmet.
    if (lvl >= 12) {
        GetArmor();
        return;
    }
    const Reward& r = table[lvl - 1];
    ArmorAsReward(r.type, r.rarity, false);
}

std::string ProbabilityArmor::PickFromCatalogue(int rarityCode, int typeCode, int classCode)
{
    needRarity = rarityCode;
    needType = typeCode;
    needClass = classCode;
    armorList.clear();
    const ItemCatalogue& catalogue = ItemCatalogue::Main();
    for (size_t i = 0; i < catalogue.items.size(); ++i) {
        const CatalogueEntry& e = catalogue.items[i];
        if (e.rarity != rarityCode || e.type != typeCode)
            continue;
        if (typeCode == ItemCatalogue::TypeWeapon && e.itemClass != classCode)
            continue;
        armorList.push_back(static_cast<int>(i));
    }
    // An empty list has to leave here, since there would be no valid position to draw below.
    if (armorList.empty()) {
        Log::Warn("ProbabilityArmor: no catalogue entry of rarity {} ({}) and type {} ({}), class {}; nothing granted",
            ItemRarity::FromCode(rarityCode), rarityCode, ItemCatalogue::TypeName(typeCode), typeCode, classCode);
        return {};
    }
    // `c` is a position in armorList, not a catalogue index: with matches { 4, 9, 12 } and c = 1,
    // entry 9 is returned. Every match is equally likely.
    c = Random::Range(0, static_cast<int>(armorList.size()));
    return catalogue.items[static_cast<size_t>(armorList[static_cast<size_t>(c)])].id;
}

void ProbabilityArmor::Grant(const std::string& id, int lvl, const std::string& type, const std::string& subtype)
{
    if (!InventoryShop::_internal) {
        Log::Error("ProbabilityArmor: no equipment store in the scene; {} of level {} not granted", id, lvl);
        return;
    }
    InventoryShop::_internal->GetEquip(id, lvl, type, subtype);
}
