#include "app/autoplay/HubHands.h"

#include "content/hud/TutorialFrames.h"
#include "core/Currency.h"
#include "items/PanelModifiers.h"
#include "items/PanelNewItem.h"
#include "progression/PanelSelectDiff.h"
#include "progression/ProgressionLinks.h"
#include "progression/Quests.h"
#include "progression/SkillIdSet.h"
#include "progression/SkillsPanel.h"

#include "platform/GameObject.h"
#include "platform/UI.h"

#include <vector>

namespace {
// A chore that keeps tapping without finishing is given up after this many taps.
constexpr int TapsPerChore = 40;

bool Shown(GameObject* o) { return o && o->activeInHierarchy(); }

bool Usable(Button* b) { return b && b->gameObject()->activeInHierarchy() && b->interactable; }

std::string LabelOf(GameObject* o)
{
    auto* text = o->GetComponentInChildren<Text>();
    return text ? Text::StripTags(text->text) : std::string();
}

GameObject* Menu(const char* button) { return TutorialFrames::Find(std::string("Canvas/HubMenu/") + button); }
}

void HubHands::Begin()
{
    chore = Chore::Quests;
    phase = 0;
    taps = 0;
}

void HubHands::NextChore()
{
    chore = static_cast<Chore>(static_cast<int>(chore) + 1);
    phase = 0;
    taps = 0;
}

GameObject* HubHands::OpenPopup()
{
    if (PanelNewItem* item = PanelNewItem::instance)
        if (GameObject* panel = item->gameObject()->FindChild("Panel"); Shown(panel))
            return panel;
    return nullptr;
}

GameObject* HubHands::FirstButton(GameObject* panel)
{
    if (!panel)
        return nullptr;
    for (Button* b : panel->GetComponentsInChildren<Button>())
        if (Usable(b))
            return b->gameObject();
    return nullptr;
}

GameObject* HubHands::ButtonLabelled(GameObject* panel, std::initializer_list<const char*> words)
{
    if (!panel)
        return nullptr;
    for (const char* word : words)
        for (Button* b : panel->GetComponentsInChildren<Button>())
            if (Usable(b)
                && (b->gameObject()->name.find(word) != std::string::npos || LabelOf(b->gameObject()).find(word) != std::string::npos))
                return b->gameObject();
    return nullptr;
}

GameObject* HubHands::CloserOf(GameObject* panel)
{
    if (GameObject* b = ButtonLabelled(panel, { "Close", "Ok", "OK", "No", "Cancel" }))
        return b;
    return FirstButton(panel);
}

bool HubHands::Step()
{
    while (chore != Chore::Done) {
        if (++taps > TapsPerChore) {
            NextChore();
            continue;
        }
        bool acted = false;
        switch (chore) {
        case Chore::Quests:
            acted = QuestsStep();
            break;
        case Chore::Skills:
            acted = SkillsStep();
            break;
        case Chore::Runes:
            acted = RunesStep();
            break;
        case Chore::Done:
            break;
        }
        if (acted)
            return true;
        NextChore();
    }
    return false;
}

bool HubHands::QuestsStep()
{
    Quests* quests = Quests::instance;
    if (!quests || !quests->Panel)
        return false;
    if (!Shown(quests->Panel)) {
        if (phase > 0 || !Quests::AnyClaimable())
            return false;
        phase = 1;
        EventSystem::Tap(Menu("BtnQuests"));
        return true;
    }
    for (Button* claim : quests->btn)
        if (Usable(claim)) {
            EventSystem::Tap(claim->gameObject());
            return true;
        }
    EventSystem::Tap(quests->Panel->FindChild("Close"));
    return true;
}

bool HubHands::SkillsStep()
{
    SkillsPanel* panel = SkillsPanel::instance;
    if (!panel || !panel->Panel)
        return false;
    // An empty slot of the attack bar and an opened skill that is in none.
    int emptySlot = 0;
    for (int k = 1; k < ProgressionLinks::SlotCount && !emptySlot; ++k)
        if (ProgressionLinks::SkillSlot(k) == 0)
            emptySlot = k;
    auto inSlot = [](int id) {
        for (int k = 0; k < ProgressionLinks::SlotCount; ++k)
            if (ProgressionLinks::SkillSlot(k) == id)
                return true;
        return false;
    };
    if (!Shown(panel->Panel)) {
        if (phase > 0 || !emptySlot)
            return false;
        phase = 1;
        EventSystem::Tap(Menu("BtnSkills"));
        return true;
    }
    int position = -1;
    for (int p = 1; p < SkillsPanel::Entries && position < 0 && emptySlot; ++p)
        if (panel->IsOpened(p) && panel->SkillObj[static_cast<size_t>(p)] && !inSlot(panel->SkillObj[static_cast<size_t>(p)]->id))
            position = p;
    if (position < 0) {
        EventSystem::Tap(panel->Panel->FindChild("Close"));
        return true;
    }
    SkillIdSet* entry = panel->SkillObj[static_cast<size_t>(position)];
    if (panel->chooseIdSkill != entry->id) {
        EventSystem::Tap(entry->btn ? entry->btn->gameObject() : entry->gameObject());
        return true;
    }
    if (!panel->isAppointExecute) {
        EventSystem::Tap(panel->buttonAppoint->gameObject());
        return true;
    }
    EventSystem::Tap(panel->Panel->FindChild("Slot" + std::to_string(emptySlot)));
    return true;
}

bool HubHands::RunesStep()
{
    PanelModifiers* runes = PanelModifiers::instance;
    PanelSelectDiff* stages = PanelSelectDiff::instance;
    if (!runes || !runes->Panel || !stages || !stages->Panel)
        return false;
    // The best rune the bot owns; none armed yet.
    int best = -1;
    for (int i = PanelModifiers::RuneCount - 1; i >= 0 && best < 0; --i)
        if (Currency::Rune[static_cast<size_t>(i)] > 0)
            best = i;
    bool armed = PanelModifiers::idAppoint != PanelModifiers::None;
    if (Shown(runes->Panel)) {
        if (!armed && best >= 0 && Usable(runes->btnModifier[static_cast<size_t>(best)])) {
            EventSystem::Tap(runes->btnModifier[static_cast<size_t>(best)]->gameObject());
            return true;
        }
        EventSystem::Tap(runes->Panel->FindChild("Close"));
        phase = 3;
        return true;
    }
    if (armed || best < 0 || phase >= 3)
        return false;
    if (!Shown(stages->Panel)) {
        if (phase > 0)
            return false;
        phase = 1;
        EventSystem::Tap(Menu("BtnPlay"));
        return true;
    }
    phase = 2;
    EventSystem::Tap(stages->Panel->FindChild("Runes"));
    return true;
}
