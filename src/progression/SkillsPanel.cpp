/*
 * Fills the skills panel from the skill manager's static tables and drives the appointing of a
 * skill to a slot. OpenSkillPanel lays out the entries and records which positions are opened;
 * ChooseSkill, AppointSkill and AppointSkillFinish then follow each other, sharing chooseIdSkill
 * and isAppointExecute. A finished appointment changes the slot table, saves it and fills the
 * panel again. Update redraws the selection, the new-skill marks and the passive skill each frame
 * from that state.
 */
#include "progression/SkillsPanel.h"

#include "combat/ActiveSpellManager.h"
#include "combat/AttackButtons.h"
#include "combat/PassiveSpell.h"
#include "core/Currency.h"
#include "core/GameGPS.h"
#include "core/SoundManager.h"
#include "core/SpriteCollector.h"
#include "core/UIScript.h"
#include "core/VT.h"
#include "core/Widgets.h"
#include "items/ProgressionData.h"
#include "progression/SkillIdSet.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/ProcessState.h"
#include "platform/UI.h"

#include <algorithm>
#include <climits>

SkillsPanel::Statics SkillsPanel::statics;
// The callback replaces the whole Statics, so the instance reference declared in the class reads
// null afterwards.
const bool SkillsPanel::resetRegistered = ProcessState::Register("SkillsPanel", [] { statics = {}; });

namespace {
const Color OpenedName { 0.978f, 1, 0.654f, 1 };

struct StatLabel {
    const char* text;
    Color color;
};
const StatLabel Power { "Power", { 1, 0.62f, 0, 1 } };
const StatLabel Agility { "Agility", { 0, 1, 0.53f, 1 } };
const StatLabel Intelligence { "Intelligence", { 0, 0.92f, 1, 1 } };

Sprite SkillIcon(int id)
{
    if (!SpriteCollector::instance)
        return {};
    return SpriteCollector::At(SpriteCollector::instance->skillSprite, id, "skillSprite");
}

// The skill manager's tables, read with their bounds: an id or slot outside them reads as
// nothing.
using ASM = ActiveSpellManager;

bool ValidSkill(int id)
{
    return id >= 0 && id < ASM::SkillCount;
}

// The value for a missing entry is chosen by the caller, so each use can pick one that reads
// sensibly on screen, such as level 1 or an empty name.
template <class Table>
auto At(const Table& table, int i, typename Table::value_type none) -> typename Table::value_type
{
    // The sign is tested before the cast to size_t, where a negative index would become a huge
    // one.
    return i >= 0 && static_cast<size_t>(i) < table.size() ? table[static_cast<size_t>(i)] : none;
}

// The attack bar's slot buttons: their icons follow the slots; a pulse (1) shows where a skill
// can go, 0 stops it.
void RefreshSlotIcons()
{
    if (AttackButtons::instance)
        AttackButtons::instance->GetIcon();
}

void PulseSlots(int id)
{
    if (AttackButtons::instance)
        AttackButtons::instance->LerpBG(id);
}
}

void SkillsPanel::Awake()
{
    Widgets::SetShown(Panel, true);
    for (Image* bg : selectBG)
        if (bg)
            Widgets::SetShown(bg->gameObject(), false);
    instance = this;
}

// OpenSkillPanel ends by showing the panel, so hiding it has to come last; the entries are then
// filled before the player first opens it.
void SkillsPanel::Start()
{
    RefreshSlotIcons();
    OpenSkillPanel();
    Widgets::SetShown(Panel, false);
}

void SkillsPanel::OnDestroy()
{
    // Cleared only while it still points here, so that destroying an older panel does not wipe out
    // a newer one.
    if (instance == this)
        instance = nullptr;
}

// Also serves as the bounds check for callers that index the widget arrays by position afterwards.
bool SkillsPanel::IsOpened(int position) const
{
    return position >= 0 && position < Entries && opened[static_cast<size_t>(position)];
}

bool SkillsPanel::InAnySlot(int id) const
{
    for (int slot : ASM::skillId)
        if (slot == id)
            return true;
    return false;
}

void SkillsPanel::OpenSkillPanel()
{
    PulseSlots(0);
    isAppointExecute = false;
    if (ASM::instance)
        ASM::instance->GetInfoSkill();
    // The unlock schedule follows the highest level, even before the skill manager has started.
    ASM::OpenSpell();
    for (GameObject* mark : checkMark)
        Widgets::SetShown(mark, false);
    // Cleared before the fill, so a position that gets no skill this time counts as not opened.
    opened.fill(false);

    // Writes one panel position: the id and position its entry reports when clicked, the widgets,
    // and the opened flag that ChooseSkill checks. Widgets the scene left unset are skipped.
    auto show = [&](int position, int id, bool open) {
        auto p = static_cast<size_t>(position);
        opened[p] = open;
        if (SkillObj[p]) {
            SkillObj[p]->id = id;
            SkillObj[p]->idNum = position;
            if (SkillObj[p]->btn)
                SkillObj[p]->btn->interactable = open;
        }
        if (iconSkill[p]) {
            iconSkill[p]->sprite = SkillIcon(id);
            Widgets::SetAlpha(iconSkill[p], open ? 1.f : LockedAlpha);
        }
        if (nameSkill[p]) {
            nameSkill[p]->text = At(ASM::nameSkill, id, "");
            nameSkill[p]->color = open ? OpenedName : Color { 1, 1, 1, LockedAlpha };
        }
        // A locked skill names the level before the one it needs: a need of 5 reads "Unlocked upon
        // passing level 4".
        if (textLvl[p])
            textLvl[p]->text = open
                ? "Level: " + std::to_string(At(ASM::lvlSpell, id, 1))
                : "Unlocked upon passing level " + std::to_string(At(ASM::needLvlForSpell, id, 0) - 1);
        // The basic attack is marked whatever the slots hold. Update disables the appoint button
        // for a marked entry, so neither it nor a skill already in a slot can be appointed from
        // there.
        Widgets::SetShown(checkMark[p], open && (id == 0 || InAnySlot(id)));
    };
    // The removal lasts beyond this fill, because activeSpell is a member that is not refilled
    // here.
    auto take = [&](int id) {
        activeSpell.erase(std::remove(activeSpell.begin(), activeSpell.end(), id), activeSpell.end());
    };

    show(0, 0, true);
    take(0);
    int position = 1;
    // A 0 in skillOpen is a gap and uses up no position: with 0, 3, 0, 5 from index 1 on, skill 3
    // goes to position 1 and skill 5 to position 2. The ten rounds can fill positions 1 to 10 at
    // most, so show stays within its arrays.
    for (int j = 1; j < Entries; ++j) {
        int id = At(ASM::skillOpen, j, 0);
        if (id == 0)
            continue;
        take(id);
        show(position++, id, true);
    }
    // The locked skills follow in the order of activeSpell, from the first position the opened
    // ones left free.
    for (int id : activeSpell) {
        if (position >= Entries) {
            Log::Warn("SkillsPanel: no entry left for locked skill {}", id);
            break;
        }
        show(position++, id, false);
    }
    Widgets::SetShown(Panel, true);
}

// Checks the position but not the id, which AppointSkillFinish tests before it reaches a slot. The
// looked-at flag is stored under the skill id, so it stays with the skill when its position
// changes.
void SkillsPanel::ChooseSkill(int idNum, int id)
{
    if (!IsOpened(idNum)) {
        Log::Warn("SkillsPanel: entry {} (skill {}) is not opened and cannot be selected", idNum, id);
        return;
    }
    chooseIdSkill = id;
    chooseIdNumSkill = idNum;
    if (SkillIdSet* entry = SkillObj[static_cast<size_t>(idNum)])
        Widgets::SetShown(entry->Notif, false);
    GameGPS::SetBool(ClickKey(id), true);
    if (!GameGPS::GetBool(ClickKey(id + 1), false))
        UIScript::isNotifSkill = false;
    GameGPS::Save();
}

void SkillsPanel::AppointSkill()
{
    if (chooseIdSkill == None) {
        Log::Warn("SkillsPanel: appoint without a selected skill");
        return;
    }
    isAppointExecute = true;
    PulseSlots(1);
}

// Slot buttons call this on each press, so outside an appointment it returns without a log line. A
// refused slot leaves isAppointExecute set, and the player can press another one.
void SkillsPanel::AppointSkillFinish(int slot)
{
    if (!isAppointExecute)
        return;
    // Slot 0 is the basic-attack button: a special skill there would take the basic attack away.
    if (slot < 1 || slot >= ASM::SlotCount || !ValidSkill(chooseIdSkill)) {
        Log::Warn("SkillsPanel: skill {} cannot go into slot {}", chooseIdSkill, slot);
        return;
    }
    // The slot table has to change before OpenSkillPanel runs, since the check marks are drawn
    // from it.
    ASM::skillId[static_cast<size_t>(slot)] = chooseIdSkill;
    isAppointExecute = false;
    PulseSlots(0);
    for (int k = 0; k < ASM::SlotCount; ++k)
        GameGPS::SetInt("skillId" + std::to_string(k), ASM::skillId[static_cast<size_t>(k)]);
    GameGPS::Save();
    OpenSkillPanel();
    SoundManager::_PlaySound(SoundId::Upgrade);
}

void SkillsPanel::ShowStats(int id)
{
    std::vector<StatLabel> labels;
    switch (id) {
    case 0:
        labels = { Power };
        break;
    case 1:
    case 8:
    case 9:
        labels = { Power, Agility };
        break;
    case 2:
    case 4:
    case 5:
        labels = { Intelligence, Power };
        break;
    case 3:
        labels = { Agility };
        break;
    // These two have no labels: the empty list hides both stat images.
    case 6:
    case 7:
        break;
    default:
        // No labels are defined for this skill; those of the previous one stay.
        return;
    }
    for (size_t i = 0; i < 2; ++i) {
        bool shown = i < labels.size();
        if (imageStat[i]) {
            Widgets::SetShown(imageStat[i]->gameObject(), shown);
            if (shown)
                imageStat[i]->color = labels[i].color;
        }
        if (textStat[i] && shown) {
            textStat[i]->text = labels[i].text;
            textStat[i]->color = labels[i].color;
        }
    }
}

// The level is widened before the multiplication so that a high one cannot overflow, and the sum
// is clamped to what an int holds. A base of 100 with 50 per level would cost 200 at level 2.
int SkillsPanel::PassivePrice()
{
    const auto& price = ProgressionData::Main().passive;
    const long long gold = price.goldBase
        + static_cast<long long>(price.goldPerLevel) * std::max(0, PassiveSpell::lvlSpell[0]);
    return static_cast<int>(std::clamp<long long>(gold, 0, INT_MAX));
}

void SkillsPanel::UpgradePassive()
{
    const int price = PassivePrice();
    if (Currency::gold < static_cast<float>(price)) {
        Log::Warn("SkillsPanel: the next level of the passive skill costs {} gold; {} is not enough", price,
            Currency::gold);
        return;
    }
    // Tested before the gold is taken, so a scene without passive skills costs the player nothing.
    if (!PassiveSpell::instance) {
        Log::Warn("SkillsPanel: the scene has no passive skills to upgrade");
        return;
    }
    Currency::MinusGold(static_cast<float>(price));
    PassiveSpell::instance->UpgradePassiveSpell(0);
    SoundManager::_PlaySound(SoundId::Upgrade);
}

void SkillsPanel::ShowPassive()
{
    const int level = PassiveSpell::lvlSpell[0];
    // The two branches differ in kind, so the conditional makes a temporary string, which the
    // const reference keeps alive to the end of the method.
    const std::string& name
        = PassiveSpell::nameSpell[0].empty() ? std::string("Extra Health") : PassiveSpell::nameSpell[0];
    Widgets::SetText(textPassive,
        name + "\nLevel: " + std::to_string(level) + "\n+"
            + VT::StringTransformation(PassiveSpell::powerSpell[0]) + " maximum health");
    const int price = PassivePrice();
    Widgets::SetText(textPassivePrice, VT::StringTransformation(static_cast<float>(price)));
    if (buttonPassive)
        buttonPassive->interactable = Currency::gold >= static_cast<float>(price) && PassiveSpell::instance;
}

void SkillsPanel::Update()
{
    if (Panel && Panel->activeSelf())
        ShowPassive();
    bool anyNew = false;
    // Positions 0 and 1 and ids below 2 are left out, so the basic attack and the first entry
    // after it raise no notice.
    for (int p = 2; p < Entries; ++p) {
        SkillIdSet* entry = SkillObj[static_cast<size_t>(p)];
        if (!entry)
            continue;
        bool isNew = opened[static_cast<size_t>(p)] && entry->id >= 2
            && !GameGPS::GetBool(ClickKey(entry->id), false);
        Widgets::SetShown(entry->Notif, isNew);
        anyNew = anyNew || isNew;
    }
    // Raises the notice but does not lower it; ChooseSkill is where it is lowered.
    if (anyNew)
        UIScript::isNotifSkill = true;

    // A closed panel drops its selection, so it reopens with nothing chosen.
    if (!Panel || !Panel->activeSelf()) {
        chooseIdSkill = None;
        chooseIdNumSkill = None;
    }
    if (chooseIdSkill == None) {
        if (titleSkill)
            titleSkill->text = "";
        if (descrSkill)
            descrSkill->text = "Please select a skill";
        if (buttonAppoint)
            buttonAppoint->interactable = false;
        for (Image* img : imageStat)
            if (img)
                Widgets::SetShown(img->gameObject(), false);
        return;
    }
    if (titleSkill)
        titleSkill->text = At(ASM::nameSkill, chooseIdSkill, "");
    if (descrSkill)
        descrSkill->text
            = isAppointExecute ? "Choose a skill to replace" : At(ASM::descrSkill, chooseIdSkill, "");
    ShowStats(chooseIdSkill);
    for (int p = 0; p < Entries; ++p)
        if (Image* bg = selectBG[static_cast<size_t>(p)])
            Widgets::SetShown(bg->gameObject(), p == chooseIdNumSkill);
    if (buttonAppoint) {
        // The bound keeps None, which is 999, from being used as an index into checkMark.
        GameObject* mark
            = chooseIdNumSkill < Entries ? checkMark[static_cast<size_t>(chooseIdNumSkill)] : nullptr;
        buttonAppoint->interactable = !(mark && mark->activeSelf());
    }
}
