/*
 * Checks the stage selection panel, which shows levels in pages of five. Opening, paging and
 * selecting work out a level number from page and slot, then publish that level's boss to
 * GameState, and Fight passes the level on. Button states, arrows and rune hints are refreshed by
 * a frame, so tests Tick before they read them. The fixture supplies a signed-in player and a boss
 * table in which the value equals the level, so a published value shows which level it came from.
 */
#include "ProgressionFixture.h"
#include "core/GameState.h"

#include "combat/CombatUnit.h"
#include "core/Currency.h"
#include "flow/LoadManager.h"
#include "items/PanelModifiers.h"
#include "online/PlayerDataModel.h"
#include "online/UIWindowAccount.h"
#include "progression/PanelSelectDiff.h"

#include "platform/GameObject.h"
#include "platform/UI.h"

#include <gtest/gtest.h>

namespace {
class PanelSelectDiffTest : public ProgressionFixture {
protected:
    void SetUp() override
    {
        ProgressionFixture::SetUp();
        // An empty user id makes OpenPanel show the account window instead, so the tests need one
        // by default.
        PlayerDataModel::GetInstance().userID = "17";
        // Levels cycle through the four kinds so that each selection publishes a level's own.
        bosses.item.push_back({});
        for (int level = 1; level <= 20; ++level)
            bosses.item.push_back({ level % 4, level });
    }

    PanelSelectDiff* MakePanel()
    {
        GameObject* holder = GameObject::Create("Stages");
        // The panel component must not wake until its many references are set, so the holder is
        // switched on as the last step.
        holder->SetActive(false);
        auto* s = holder->AddComponent<PanelSelectDiff>();
        // The panel keeps a pointer to the fixture's table, which therefore has to stay alive as
        // long as the panel is in use.
        s->BossData = &bosses;
        s->Panel = GameObject::Create("Panel", holder);
        for (size_t i = 0; i < PanelSelectDiff::PerPage; ++i) {
            GameObject* slot = GameObject::Create("Level" + std::to_string(i), s->Panel);
            s->buttonLevel[i] = slot->AddComponent<Button>();
            s->textLvl[i] = GameObject::Create("Label", slot)->AddComponent<Text>();
            s->selectBG[i] = GameObject::Create("Select", slot)->AddComponent<Image>();
            s->closeImage[i] = GameObject::Create("Mark", slot)->AddComponent<Image>();
        }
        s->buttonArrow[0] = GameObject::Create("Prev", s->Panel)->AddComponent<Button>();
        s->buttonArrow[1] = GameObject::Create("Next", s->Panel)->AddComponent<Button>();
        // The arrows do nothing by themselves; these listeners connect them to NextorPrev, where
        // false goes back a page and true goes forward.
        s->buttonArrow[0]->onClick.AddListener([s] { s->NextorPrev(false); });
        s->buttonArrow[1]->onClick.AddListener([s] { s->NextorPrev(true); });
        s->textInfo = GameObject::Create("Info", s->Panel)->AddComponent<Text>();
        // The order matters: the first sprite marks locked levels and the second marks passed
        // ones.
        s->spriteFinish = { Sprite { "locked" }, Sprite { "passed" } };
        s->Notif = GameObject::Create("Notif", s->Panel);
        s->selectedRune = GameObject::Create("Rune", s->Panel)->AddComponent<Image>();
        GameObject* window = GameObject::Create("Account");
        s->uiWindowAccount = window->AddComponent<UIWindowAccount>();
        s->uiWindowAccount->panel = GameObject::Create("AccountPanel", window);
        s->uiWindowAccount->panel->SetActive(false);
        holder->SetActive(true);
        return s;
    }

    // What the player sees of each button after a frame: label, usable, mark ("" when hidden).
    struct ButtonState {
        std::string label;
        bool usable;
        std::string mark;
        bool operator==(const ButtonState&) const = default;
    };
    std::vector<ButtonState> Buttons(PanelSelectDiff* s)
    {
        // Labels, marks and usable flags are brought up to date during a frame, so reading them
        // without this could give the previous page.
        Tick();
        std::vector<ButtonState> out;
        for (size_t i = 0; i < PanelSelectDiff::PerPage; ++i) {
            Image* mark = s->closeImage[i];
            out.push_back({ s->textLvl[i]->text, s->buttonLevel[i]->interactable,
                mark->gameObject()->activeSelf() ? mark->sprite.name : "" });
        }
        return out;
    }

    BossTypeData bosses;
};

TEST_F(PanelSelectDiffTest, OpensOnThePageOfTheHighestUnlockedLevel)
{
    struct Case {
        int lvlMax;
        int page, selected, level;
        bool prev, next;
    };
    // The page is (lvlMax - 1) / 5 and the slot is the remainder. For 11 that is page 2, slot 0;
    // for 5 it is page 0, slot 4. The panel opens on the last page that can be reached, so the
    // next arrow is off in these cases.
    const Case cases[] = {
        { 1, 0, 0, 1, false, false },
        { 5, 0, 4, 5, false, false },
        { 6, 1, 0, 6, true, false },
        { 10, 1, 4, 10, true, false },
        { 11, 2, 0, 11, true, false },
    };
    PanelSelectDiff* s = MakePanel();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lvlMax);
        GameState::lvlMax = c.lvlMax;
        // The same panel is opened again without being closed, so page and selection must be
        // worked out anew from lvlMax.
        s->OpenPanel();
        Tick();
        EXPECT_TRUE(s->Panel->activeSelf());
        EXPECT_EQ(s->pageNum, c.page);
        EXPECT_EQ(s->selectLvl, c.selected);
        EXPECT_EQ(s->selectCurLvl, c.level);
        EXPECT_EQ(s->textInfo->text, CombatUnit::GetDamage(c.level));
        EXPECT_EQ(GameState::idBoss, c.level % 4);
        EXPECT_EQ(GameState::valueBoss, c.level);
        EXPECT_EQ(s->buttonArrow[0]->interactable, c.prev);
        EXPECT_EQ(s->buttonArrow[1]->interactable, c.next);
        // The selected slot is fully opaque and the other slots are dimmed to a quarter.
        for (size_t i = 0; i < PanelSelectDiff::PerPage; ++i)
            EXPECT_FLOAT_EQ(s->selectBG[i]->color.a, static_cast<int>(i) == c.selected ? 1.f : 0.25f);
    }
}

TEST_F(PanelSelectDiffTest, LevelStatesOfAPage)
{
    PanelSelectDiff* s = MakePanel();
    GameState::lvlMax = 5;
    s->OpenPanel();
    // Levels below lvlMax are passed and can be replayed. The level equal to lvlMax can be played
    // but has no mark yet.
    std::vector<ButtonState> page0 { { "Lvl. 1", true, "passed" }, { "Lvl. 2", true, "passed" },
        { "Lvl. 3", true, "passed" }, { "Lvl. 4", true, "passed" }, { "Lvl. 5", true, "" } };
    EXPECT_EQ(Buttons(s), page0);

    GameState::lvlMax = 12;
    s->OpenPanel();
    // Page 2 covers levels 11 to 15, so with lvlMax at 12 it holds the three states at once:
    // passed, open and locked.
    std::vector<ButtonState> page2 { { "Lvl. 11", true, "passed" }, { "Lvl. 12", true, "" },
        { "Lvl. 13", false, "locked" }, { "Lvl. 14", false, "locked" }, { "Lvl. 15", false, "locked" } };
    EXPECT_EQ(Buttons(s), page2);
}

TEST_F(PanelSelectDiffTest, ArrowsMoveOnePageAndSelectItsFirstLevel)
{
    PanelSelectDiff* s = MakePanel();
    GameState::lvlMax = 11;
    s->OpenPanel();
    std::vector<int> pages;
    // Two steps back from page 2 and two forward again, giving pages 1, 0, 1, 2.
    for (int i : { 0, 0, 1, 1 }) {
        // Arrows are switched on and off during a frame. Without this Tick the next arrow could
        // still be off from the opening on the last page, and its click would be refused.
        Tick();
        EXPECT_TRUE(s->buttonArrow[static_cast<size_t>(i)]->Click());
        pages.push_back(s->pageNum);
        EXPECT_EQ(s->selectLvl, 0);
        // The first level of a page is five times the page number plus one, so page 2 starts at
        // level 11.
        EXPECT_EQ(s->selectCurLvl, 5 * s->pageNum + 1);
        EXPECT_EQ(GameState::valueBoss, 5 * s->pageNum + 1);
        EXPECT_EQ(s->textLvl[0]->text, "Lvl. " + std::to_string(5 * s->pageNum + 1));
    }
    EXPECT_EQ(pages, (std::vector<int> { 1, 0, 1, 2 }));
    Tick();
    EXPECT_FALSE(s->buttonArrow[1]->interactable);
    // Past the ends nothing moves, even when called without the arrow.
    s->NextorPrev(true);
    EXPECT_EQ(s->pageNum, 2);
}

TEST_F(PanelSelectDiffTest, SelectingALevelPublishesItsBoss)
{
    PanelSelectDiff* s = MakePanel();
    GameState::lvlMax = 9;
    s->OpenPanel();
    // With lvlMax at 9 the panel opens on page 1, so slot 2 is level 5 + 2 + 1 = 8.
    s->SelectLvl(2);
    EXPECT_EQ(s->selectCurLvl, 8);
    EXPECT_EQ(GameState::idBoss, 0);
    EXPECT_EQ(GameState::valueBoss, 8);
    EXPECT_EQ(s->textInfo->text, CombatUnit::GetDamage(8));
    // A page has slots 0 to 4. Slot 7 is out of range and must leave the selection at level 8.
    s->SelectLvl(7);
    EXPECT_EQ(s->selectCurLvl, 8);
}

TEST_F(PanelSelectDiffTest, WithoutAnAccountTheAccountWindowOpensInstead)
{
    PanelSelectDiff* s = MakePanel();
    // Cleared after the panel was made, so the id has to be checked when the panel opens and not
    // when it starts.
    PlayerDataModel::GetInstance().userID.clear();
    s->OpenPanel();
    EXPECT_TRUE(s->uiWindowAccount->panel->activeSelf());
    EXPECT_FALSE(s->Panel->activeSelf());
}

TEST_F(PanelSelectDiffTest, RuneReminderAndChosenRune)
{
    PanelSelectDiff* s = MakePanel();
    Tick();
    EXPECT_EQ(PanelModifiers::idAppoint, PanelModifiers::None)
        << "the stage panel clears the choice when it starts";
    s->OpenPanel();
    Tick();
    EXPECT_FALSE(s->Notif->activeSelf());
    // The reminder needs two things at once: a rune in stock and none chosen. Choosing one below
    // hides the reminder and shows the rune's image instead.
    Currency::Rune[1] = 1;
    Tick();
    EXPECT_TRUE(s->Notif->activeSelf());
    EXPECT_FALSE(s->selectedRune->gameObject()->activeSelf());
    PanelModifiers::idAppoint = 1;
    Tick();
    EXPECT_FALSE(s->Notif->activeSelf());
    EXPECT_TRUE(s->selectedRune->gameObject()->activeSelf());
}

TEST_F(PanelSelectDiffTest, FightStartsTheSelectedNormalStage)
{
    PanelSelectDiff* s = MakePanel();
    GameState::lvlMax = 8;
    // Set beforehand to prove that a normal fight clears the arena flag, as both kinds of fight
    // load the same scene.
    GameState::arena = true;
    s->OpenPanel();
    // Opening selects level 8, so moving to slot 0 of page 1 shows that Fight takes the chosen
    // level 6 and not the highest one. Here the stage level is the selected level itself, with no
    // conversion as in the arena.
    s->SelectLvl(0);
    s->Fight();
    EXPECT_EQ(GameState::lvlGeneral, 6);
    EXPECT_FALSE(GameState::arena);
    EXPECT_EQ(LoadManager::NameScene, "SampleScene");
    EXPECT_FALSE(s->Panel->activeSelf());
}
}
