#include "items/ProbabilityArmor.h"

#include "core/GameManager.h"

#include "Log.h"
#include "ProcessState.h"

ProbabilityArmor* ProbabilityArmor::instance { nullptr };
std::string ProbabilityArmor::equipName;
std::string ProbabilityArmor::typeFotHits;
std::string ProbabilityArmor::typeFinal;
std::string ProbabilityArmor::rarityFinal;
int ProbabilityArmor::lvlFinal { 0 };

namespace {
const bool registered = ProcessState::Register("ProbabilityArmor", [] {
    ProbabilityArmor::instance = nullptr;
    ProbabilityArmor::equipName.clear();
    ProbabilityArmor::typeFotHits.clear();
    ProbabilityArmor::typeFinal.clear();
    ProbabilityArmor::rarityFinal.clear();
    ProbabilityArmor::lvlFinal = 0;
});
}

std::string ProbabilityArmor::RarityColor(const std::string& rarity)
{
    if (rarity == "Common")
        return "<color=green>";
    if (rarity == "Rare")
        return "<color=#4796FF>";
    if (rarity == "Epic")
        return "<color=#F848FF>";
    if (rarity == "Legendary")
        return "<color=#FFA00D>";
    return "";
}

void ProbabilityArmor::ArmorAsReward(const std::string& type, const std::string& rarity, bool isCraft)
{
    equipName = RarityColor(rarity) + rarity + " " + type + "</color>";
    bool weapon = type == "Sword" || type == "Bow";
    std::string itemType = weapon ? "Weapon" : type;
    if (isCraft) {
        // FIXME: crafted levels come from the craft panel, which is not built yet.
        Log::Warn("ProbabilityArmor: crafting is not available yet; {} {} not granted", rarity, type);
    } else {
        int level = GameManager::arena ? GameManager::lvlArmor : GameManager::lvlGeneral;
        lvlFinal = level;
        // FIXME: the item catalogue and the equipment store's GetEquip are not built yet, so
        // the pick of a catalogue entry and the grant itself cannot happen here.
        Log::Warn("ProbabilityArmor: no item catalogue yet; {} {} of level {} not granted", rarity, type, level);
    }
    typeFinal = itemType;
    rarityFinal = rarity;
    typeFotHits = itemType;
}
