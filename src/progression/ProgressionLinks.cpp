/*
 * Stands between the progression panels and the systems they call: a wired hook gets the call, and
 * an unwired one yields a fixed answer or no action. Slot numbers and skill ids are range-checked
 * before a skill hook sees them. The skill slots also have a small in-memory table that is used
 * while their hooks are empty. Alert, PlaySound and CloudSave have no hook and go straight to the
 * hub bar, the sound manager and the player data.
 */
#include "progression/ProgressionLinks.h"

#include "core/SoundManager.h"
#include "core/UIScript.h"
#include "online/PlayerDataModel.h"

#include "platform/Log.h"
#include "platform/ProcessState.h"

#include <set>

namespace {
// The skill slots while no skill manager is wired: the fresh profile's assignment, kept in
// memory so that the panel's appointing still works on its own.
struct Fallback {
    // Slot 1 holds skill 1, in line with SkillOpen's fallback, which opens position 1 alone.
    std::array<int, ProgressionLinks::SlotCount> slots { 0, 1, 0, 0, 0 };
    std::set<std::string> reported;
};

// The static is built on first use, so it is ready even if a call arrives during static
// initialisation.
Fallback& Local()
{
    static Fallback f;
    return f;
}

// The reset also empties the set of reported names, so each missing link can be logged once more
// afterwards.
const bool registered = ProcessState::Register("ProgressionLinks", [] { Local() = Fallback {}; });

// One line per missing link and process, so a panel refreshed every frame does not flood the log.
void Missing(const char* name)
{
    // insert returns true in second only when the name was not yet in the set, which limits each
    // name to one warning.
    if (Local().reported.insert(name).second)
        Log::Warn("ProgressionLinks: {} is not wired; using its fallback", name);
}

bool ValidSkill(int id)
{
    return id >= 0 && id < ProgressionLinks::SkillCount;
}
}

void ProgressionLinks::OpenAccountWindow()
{
    if (openAccountWindow)
        openAccountWindow();
    else
        Missing("openAccountWindow");
}

std::string ProgressionLinks::LevelInfo(int lvl)
{
    if (levelInfo)
        return levelInfo(lvl);
    Missing("levelInfo");
    return "Level: " + std::to_string(lvl);
}

void ProgressionLinks::GetEquip(
    const std::string& name, int lvl, const std::string& type, const std::string& subtype)
{
    if (getEquip)
        getEquip(name, lvl, type, subtype);
    else
        Missing("getEquip");
}

std::string ProgressionLinks::WonItemName()
{
    if (wonItemName)
        return wonItemName();
    Missing("wonItemName");
    return {};
}

Sprite ProgressionLinks::WonItemSprite()
{
    if (wonItemSprite)
        return wonItemSprite();
    Missing("wonItemSprite");
    return {};
}

void ProgressionLinks::ShowBag(bool isUpgrade)
{
    if (showBag)
        showBag(isUpgrade);
    else
        Missing("showBag");
}

void ProgressionLinks::HideBag()
{
    if (hideBag)
        hideBag();
    else
        Missing("hideBag");
}

void ProgressionLinks::UseItem(const std::string& item, int count)
{
    if (useItem)
        useItem(item, count);
    else
        Missing("useItem");
}

void ProgressionLinks::Disassemble()
{
    if (disassemble)
        disassemble();
    else
        Missing("disassemble");
}

void ProgressionLinks::RefreshSlotIcons()
{
    // No warning here or in PulseSlots: without the hook the call simply does nothing.
    if (refreshSlotIcons)
        refreshSlotIcons();
}

void ProgressionLinks::PulseSlots(int id)
{
    if (pulseSlots)
        pulseSlots(id);
}

int ProgressionLinks::SkillSlot(int slot)
{
    // The range check comes before the hook and the local array, so slot 5 or -1 gives 0 and
    // reaches neither.
    if (slot < 0 || slot >= SlotCount)
        return 0;
    if (skillSlot)
        return skillSlot(slot);
    Missing("skillSlot");
    return Local().slots[static_cast<size_t>(slot)];
}

void ProgressionLinks::SetSkillSlot(int slot, int id)
{
    // Slots 0 to 4 and skills 0 to 10 are accepted. Skill 0 is valid, so a slot can be put back to
    // the value most fallback slots start with.
    if (slot < 0 || slot >= SlotCount || !ValidSkill(id)) {
        Log::Warn("ProgressionLinks: no skill slot {} for skill {}", slot, id);
        return;
    }
    // Wire this hook together with skillSlot. With only one of the two set, writes and reads would
    // use different tables.
    if (setSkillSlot)
        setSkillSlot(slot, id);
    else {
        Missing("setSkillSlot");
        Local().slots[static_cast<size_t>(slot)] = id;
    }
}

int ProgressionLinks::SkillOpen(int position)
{
    if (!ValidSkill(position))
        return 0;
    if (skillOpen)
        return skillOpen(position);
    Missing("skillOpen");
    return position == 1 ? 1 : 0;
}

int ProgressionLinks::SkillLevel(int id)
{
    // An unwired hook and an id out of range give the same answer without a log line, here and in
    // the lookups down to SkillDamage. A level defaults to 1, while the others default to an empty
    // text or 0.
    if (skillLevel && ValidSkill(id))
        return skillLevel(id);
    return 1;
}

std::string ProgressionLinks::SkillName(int id)
{
    if (skillName && ValidSkill(id))
        return skillName(id);
    return {};
}

std::string ProgressionLinks::SkillDescr(int id)
{
    if (skillDescr && ValidSkill(id))
        return skillDescr(id);
    return {};
}

int ProgressionLinks::SkillNeedLvl(int id)
{
    if (skillNeedLvl && ValidSkill(id))
        return skillNeedLvl(id);
    return 0;
}

float ProgressionLinks::SkillDamage(int id)
{
    if (skillDamage && ValidSkill(id))
        return skillDamage(id);
    return 0;
}

void ProgressionLinks::GetInfoSkill()
{
    if (getInfoSkill)
        getInfoSkill();
}

std::array<float, 4> ProgressionLinks::MainStats()
{
    if (mainStats)
        return mainStats();
    Missing("mainStats");
    // The empty braces make all four stats 0.
    return {};
}

float ProgressionLinks::DiffDef()
{
    return diffDef ? diffDef() : 0.f;
}

float ProgressionLinks::StartHealth(GameObject* unit)
{
    return startHealth ? startHealth(unit) : 0.f;
}

int ProgressionLinks::ClassOf(GameObject* unit)
{
    // The hook takes a reference, so a null unit has to be caught before the call. The 0 returned
    // in that case is also the value for Warrior.
    if (unit && classOf)
        return classOf(*unit);
    return 0;
}

std::array<Sprite, 4> ProgressionLinks::EquipSlotSprites()
{
    if (equipSlotSprites)
        return equipSlotSprites();
    return {};
}

void ProgressionLinks::Alert(const std::string& text)
{
    if (UIScript::instance)
        UIScript::instance->TextAllert(text);
    else
        Log::Info("ProgressionLinks: alert without a hub bar: {}", text);
}

void ProgressionLinks::PlaySound(int id)
{
    SoundManager::_PlaySound(id);
}

void ProgressionLinks::CloudSave()
{
    PlayerDataModel::GetInstance().SaveData({});
}
