/*
 * Checks the arena panel: when it unlocks, which level a run starts from, and what is reset when
 * the fight begins. The panel takes its input from static game state and writes its results back
 * there, so the tests set those values first and read them afterwards. The record must be set
 * before the panel is made, since the start level is worked out by the time MakePanel returns.
 */
#include "ProgressionFixture.h"
#include "core/GameState.h"

#include "combat/CombatUnit.h"
#include "flow/LoadManager.h"
#include "items/ItemList.h"
#include "items/ProbabilityArmor.h"
#include "progression/PanelArena.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/UI.h"

#include <gtest/gtest.h>

namespace {
class PanelArenaTest : public ProgressionFixture {
protected:
    PanelArena* MakePanel()
    {
        GameObject* holder = GameObject::Create("Arena");
        auto* a = holder->AddComponent<PanelArena>();
        a->Panel = GameObject::Create("Panel", holder);
        a->txtLvl = GameObject::Create("Info", a->Panel)->AddComponent<Text>();
        // Runs the panel's Start, by which time the Panel and text fields above are filled in.
        Tick();
        return a;
    }
};

TEST_F(PanelArenaTest, LockedBelowLevelSix)
{
    PanelArena* a = MakePanel();
    GameState::lvlMax = 5;
    a->OpenPanel();
    EXPECT_FALSE(a->Panel->activeSelf());
    EXPECT_TRUE(Log::Contains("Unlocked at level 6"));
    GameState::lvlMax = 6;
    a->OpenPanel();
    EXPECT_TRUE(a->Panel->activeSelf());
}

TEST_F(PanelArenaTest, StartsThreeLevelsBelowTheRecord)
{
    struct Case {
        int record, start, stageLevel;
    };
    // The start is the record minus 3 but at least 1, and the stage level is three times the start
    // plus one. A record of 10 starts at 7 and gives 3 * 7 + 1 = 22.
    const Case cases[] = { { 1, 1, 4 }, { 2, 1, 4 }, { 4, 1, 4 }, { 5, 2, 7 }, { 10, 7, 22 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        GameState::recordLvlArena = c.record;
        GameState::lvlMax = 9;
        PanelArena* a = MakePanel();
        EXPECT_EQ(PanelArena::startLvl, c.start);
        a->OpenPanel();
        EXPECT_EQ(a->txtLvl->text,
            "Record passing: Level " + std::to_string(c.record) + "\nStarting from Level "
                + std::to_string(c.start));
        a->Fight();
        EXPECT_EQ(GameState::lvlGeneral, c.stageLevel);
        EXPECT_EQ(GameState::curLvlArena, c.start);
        Destroy(a->gameObject());
        // Destruction waits for a frame, so this removes the old panel before the next case makes
        // its own.
        Tick();
    }
}

TEST_F(PanelArenaTest, FightEmptiesTheLedgerAndStartsAtFullHealth)
{
    PanelArena* a = MakePanel();
    GameState::lvlMax = 7;
    // The values from here on differ from what Fight should leave behind, so a reset that was
    // skipped shows up.
    ItemList::Note("Rare", "Bow", 5);
    ItemList::goldList = 12;
    ItemList::sparePartsList = 3;
    ItemList::runeUpgradeList = 4;
    ProbabilityArmor::lvlFinal = 9;
    CombatUnit::afterResp = true;
    GameGPS::SetFloat("curHealthArena", 55);
    a->OpenPanel();
    a->Fight();
    EXPECT_TRUE(ItemList::itemLvl.empty());
    EXPECT_FLOAT_EQ(ItemList::goldList, 0);
    EXPECT_EQ(ItemList::sparePartsList, 0);
    EXPECT_EQ(ItemList::runeUpgradeList, 0);
    EXPECT_EQ(ProbabilityArmor::lvlFinal, 0);
    EXPECT_FALSE(CombatUnit::afterResp);
    // The fallback of -1 tells a stored 0 apart from a missing key.
    EXPECT_FLOAT_EQ(GameGPS::GetFloat("curHealthArena", -1), 0);
    EXPECT_TRUE(GameState::arena);
    EXPECT_EQ(LoadManager::NameScene, "SampleScene");
    EXPECT_FALSE(a->Panel->activeSelf());
}
}
