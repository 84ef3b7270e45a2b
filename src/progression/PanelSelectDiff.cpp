/*
 * Lets the player page through the stage levels, pick one and start it. The selection is a page
 * number plus a button index, and the level is always 5 * pageNum + selectLvl + 1. Opening,
 * selecting and paging each change that pair, then publish the level's boss in GameState and
 * refresh the damage text. Update redraws what follows from the pair and from lvlMax on each frame
 * while the panel is shown, so those methods leave the button states and marks to it.
 */
#include "progression/PanelSelectDiff.h"

#include "combat/CombatUnit.h"
#include "core/Currency.h"
#include "core/GameState.h"
#include "core/SoundManager.h"
#include "core/SpriteCollector.h"
#include "core/TimeManager.h"
#include "core/Widgets.h"
#include "flow/GameManager.h"
#include "items/PanelModifiers.h"
#include "online/PlayerDataModel.h"
#include "online/UIWindowAccount.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/ProcessState.h"
#include "platform/UI.h"

#include <algorithm>

PanelSelectDiff::Statics PanelSelectDiff::statics;
const bool PanelSelectDiff::resetRegistered = ProcessState::Register("PanelSelectDiff", [] { statics = {}; });

int PanelSelectDiff::PageOf(int level)
{
    // ceil(level / 5) - 1 for every integer, so that a paging anchor at or below 0 stays on a
    // page below the first instead of rounding towards it.
    int q = level / PerPage;
    // Level 5 gives page 0 and level 6 gives page 1. For -3 the division truncates to 0 and the
    // remainder is negative, so the result is -1.
    if (level % PerPage > 0)
        ++q;
    return q - 1;
}

void PanelSelectDiff::Awake()
{
    instance = this;
    Widgets::SetShown(Notif, false);
    Widgets::SetShown(Panel, false);
}

void PanelSelectDiff::Start()
{
    PanelModifiers::idAppoint = PanelModifiers::None;
}

void PanelSelectDiff::OnDestroy()
{
    // Clears the pointer only if it still refers to this panel, so a panel that woke later stays
    // registered.
    if (instance == this)
        instance = nullptr;
}

const BossTypeData& PanelSelectDiff::Bosses() const
{
    return BossData ? *BossData : BossTypeData::Main();
}

void PanelSelectDiff::PublishBoss()
{
    if (Bosses().Levels() == 0)
        Log::Warn("PanelSelectDiff: the boss table is empty; level {} has no boss ability", selectCurLvl);
    // An empty table only causes the warning; the result of At still replaces the boss published
    // before.
    BossTypeItem boss = Bosses().At(selectCurLvl);
    GameState::idBoss = boss.id;
    GameState::valueBoss = boss.value;
}

void PanelSelectDiff::ShowLabels()
{
    for (int i = 0; i < PerPage; ++i)
        if (Text* t = textLvl[static_cast<size_t>(i)])
            t->text = "Lvl. " + std::to_string(PerPage * pageNum + i + 1);
}

void PanelSelectDiff::ShowInfo()
{
    if (textInfo)
        textInfo->text = CombatUnit::GetDamage(selectCurLvl);
}

void PanelSelectDiff::OpenPanel()
{
    if (PlayerDataModel::GetInstance().userID.empty()) {
        // Once Play now has made an account, the player goes on to the stages.
        Ref<PanelSelectDiff> self(this);
        if (uiWindowAccount)
            uiWindowAccount->OpenPanel([self] {
                // The reference is tested when the callback runs, so nothing is reopened if the
                // panel is gone by then. OpenPanel then checks the account again from the start.
                if (self)
                    self->OpenPanel();
            });
        else
            Log::Warn("PanelSelectDiff: no account window to sign in with");
        return;
    }
    pageLvl = GameState::lvlMax;
    pageNum = std::max(PageOf(GameState::lvlMax), 0);
    // With lvlMax 12 the page is 2 and the button is 12 - 1 - 10 = 1, which gives level 12 again.
    // The lower bounds here and on pageNum keep a lvlMax of 0 on the first button of page 0.
    selectLvl = std::clamp(GameState::lvlMax - 1 - PerPage * pageNum, 0, PerPage - 1);
    ShowLabels();
    selectCurLvl = selectLvl + PerPage * pageNum + 1;
    PublishBoss();
    ShowInfo();
    SoundManager::_PlaySound(SoundId::MenuOpen);
    Widgets::SetShown(Panel, true);
}

void PanelSelectDiff::SelectLvl(int m)
{
    if (m < 0 || m >= PerPage) {
        Log::Warn("PanelSelectDiff: no level button {}", m);
        return;
    }
    selectLvl = m;
    selectCurLvl = m + PerPage * pageNum + 1;
    PublishBoss();
    ShowInfo();
}

void PanelSelectDiff::NextorPrev(bool next)
{
    // The arrows are unusable past either end; a direct call there changes nothing either.
    if (next ? PerPage * pageNum + PerPage >= GameState::lvlMax : pageNum == 0)
        return;
    // The anchor moves by a whole page and need not be the selected level: from 12, one step back
    // gives 7, which is page 1, and the selection becomes level 6.
    pageLvl += next ? PerPage : -PerPage;
    pageNum = PageOf(pageLvl);
    selectLvl = 0;
    selectCurLvl = PerPage * pageNum + 1;
    PublishBoss();
    ShowInfo();
    ShowLabels();
}

void PanelSelectDiff::Update()
{
    if (!Panel || !Panel->activeSelf())
        return;
    int armed = PanelModifiers::idAppoint;
    // The armed rune is used as an index into the rune sprites, so only 0 to 2 count as chosen.
    // Any other value hides the icon and lets the reminder appear if at least one rune is owned.
    bool chosen = armed >= 0 && armed < 3;
    bool ownsRune = std::any_of(Currency::Rune.begin(), Currency::Rune.end(), [](int n) { return n >= 1; });
    Widgets::SetShown(Notif, ownsRune && !chosen);
    if (selectedRune) {
        Widgets::SetShown(selectedRune->gameObject(), chosen);
        if (chosen && SpriteCollector::instance)
            selectedRune->sprite
                = SpriteCollector::At(SpriteCollector::instance->spriteRune, armed, "spriteRune");
    }
    // Must stay the exact opposite of the guard in NextorPrev. With lvlMax 10 the arrow works on
    // page 0 (5 < 10) and stops on page 1 (10 < 10 is false).
    if (buttonArrow[1])
        buttonArrow[1]->interactable = PerPage * pageNum + PerPage < GameState::lvlMax;
    if (buttonArrow[0])
        buttonArrow[0]->interactable = pageNum != 0;
    for (int i = 0; i < PerPage; ++i) {
        auto idx = static_cast<size_t>(i);
        int level = PerPage * pageNum + i + 1;
        if (Image* bg = selectBG[idx])
            bg->color.a = i == selectLvl ? 1.f : OtherAlpha;
        if (buttonLevel[idx])
            buttonLevel[idx]->interactable = level <= GameState::lvlMax;
        if (Image* mark = closeImage[idx]) {
            // The highest unlocked level carries no mark; levels below it show the passed sprite
            // and levels above it the locked one.
            bool shown = level != GameState::lvlMax;
            Widgets::SetShown(mark->gameObject(), shown);
            if (shown)
                mark->sprite = spriteFinish[level < GameState::lvlMax ? 1 : 0];
        }
    }
}

void PanelSelectDiff::Fight()
{
    TimeManager::timeInBattle = 0;
    Widgets::SetShown(Panel, false);
    GameState::lvlGeneral = selectLvl + PerPage * pageNum + 1;
    GameManager::StartBattle(false);
}
