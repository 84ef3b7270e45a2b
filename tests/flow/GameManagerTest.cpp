/*
 * Checks the transitions between hub, battle and loading scene, and what each one does to the
 * run's static state. LoadSceneHub() credits the loot, unlocks stages and guards against a second
 * return, StartBattle() resets or keeps the ledger, and Respawn() spends a limited allowance. The
 * tests set the static fields directly, make one call and read back the fields, the GameGPS store
 * and the requested scene name. As that state outlives a single call, tables of cases run SetUp()
 * again for each row.
 */
#include "EngineTest.h"
#include "core/GameState.h"

#include "combat/ActiveSpellManager.h"
#include "combat/CombatUnit.h"
#include "content/InstallContent.h"
#include "core/Currency.h"
#include "core/GameGPS.h"
#include "core/Tutorial.h"
#include "dungeon/PortalScript.h"
#include "flow/GameManager.h"
#include "flow/LoadManager.h"
#include "items/ItemList.h"
#include "items/ProbabilityArmor.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Prefabs.h"
#include "platform/SceneManager.h"
#include "platform/Time.h"

#include <gtest/gtest.h>

namespace {
class GameManagerTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        InstallContent();
        // Drops what the set-up itself logged, so that Contains() answers for the test alone.
        Log::ClearLines();
        Tutorial::isOverTut = true;
    }

    // The tests read the instance and the levels straight after this call, so the manager has to
    // do its first-entry work while it is being added, without a tick.
    GameManager* CreateManager() { return GameObject::Create("Manager")->AddComponent<GameManager>(); }

    size_t SaveTimers() const
    {
        size_t count = 0;
        for (const auto& object : World::Get().Objects())
            if (object->name == "PeriodicSave" && !object->destroyed())
                ++count;
        return count;
    }
};
}

TEST_F(GameManagerTest, ClearingTheHighestStageUnlocksTheNext)
{
    struct Case {
        int general;
        int max;
        int maxAfter;
    };
    // Only clearing the highest open stage raises the maximum: 5 of 5 opens 6, while replaying 3
    // with 6 open changes nothing.
    const Case cases[] = { { 5, 5, 6 }, { 3, 6, 6 }, { 1, 1, 2 } };
    for (const auto& c : cases) {
        // Each case needs a fresh state. The return begun by the previous case would still be
        // under way, and this one would be ignored.
        SetUp();
        GameState::lvlGeneral = c.general;
        GameState::lvlMax = c.max;
        GameManager::LoadSceneHub(true);
        EXPECT_EQ(GameState::lvlMax, c.maxAfter) << c.general << "/" << c.max;
        // The new maximum must reach the store as well as memory, or it would be lost with the
        // process.
        EXPECT_EQ(GameGPS::GetInt("lvlMax"), c.maxAfter);
        EXPECT_EQ(GameGPS::GetInt("lvlGeneral"), c.general);
        EXPECT_EQ(LoadManager::NameScene, "Hub");
    }
}

TEST_F(GameManagerTest, ASecondCollectWhileReturningCreditsNothing)
{
    ItemList::goldList = 40;
    ItemList::sparePartsList = 2;
    GameManager::LoadSceneHub(true);
    GameManager::LoadSceneHub(true);
    GameManager::ExitBattle();
    // The loot is credited once: three calls give 40 gold, not 80 or 120.
    EXPECT_EQ(Currency::gold, 40.0f);
    EXPECT_EQ(Currency::spareParts, 2);
    EXPECT_EQ(GameState::lvlMax, 2);
    EXPECT_TRUE(Log::Contains("GameManager: the return to the hub is already under way"));

    // The hub's game manager ends the return; the next stage can be collected again.
    TickUntil([] { return SceneManager::ActiveSceneName() == "Hub"; }, 5);
    GameManager::LoadSceneHub(true);
    // The return does not empty the ledger, so the same 40 are credited again and the total is 80.
    // Emptying it is the job of a normal battle start.
    EXPECT_EQ(Currency::gold, 80.0f);
}

TEST_F(GameManagerTest, ReturningToTheHubClearsTheRuneSwitches)
{
    GameState::isActiveRune = { true, false, true };
    // The switches are cleared even when the return does not collect the loot.
    GameManager::LoadSceneHub(false);
    EXPECT_EQ(GameState::isActiveRune, (std::array<bool, 3> { false, false, false }));
}

TEST_F(GameManagerTest, NormalBattleStartEmptiesTheLedgerAndCommitsRunes)
{
    // Three runes added and one taken leave 2, the number the store must hold once the battle has
    // started.
    Currency::PlusRune(0, 3, true);
    Currency::MinusRune(0, 1, false);
    ItemList::Note("Epic", "Sword", 4);
    ItemList::goldList = 9;
    ItemList::sparePartsList = 2;
    ItemList::runeUpgradeList = 1;
    ProbabilityArmor::lvlFinal = 7;
    CombatUnit::notBattleTimer = 0;
    PortalScript::isInPortal = true;
    GameState::respawnCount = 2;

    // Every field set above has a value other than its starting one, so each check below shows a
    // real reset.
    GameManager::StartBattle(false);
    EXPECT_FALSE(GameState::arena);
    EXPECT_TRUE(ItemList::itemType.empty() && ItemList::itemRarity.empty() && ItemList::itemLvl.empty());
    EXPECT_EQ(ItemList::goldList, 0.0f);
    EXPECT_EQ(ItemList::sparePartsList, 0);
    EXPECT_EQ(ItemList::runeUpgradeList, 0);
    EXPECT_EQ(ProbabilityArmor::lvlFinal, 0);
    EXPECT_EQ(GameGPS::GetString("Rune0"), "2");
    // The timer is set to 2 at the start and not merely cleared.
    EXPECT_EQ(CombatUnit::notBattleTimer, 2.0f);
    EXPECT_FALSE(PortalScript::isInPortal);
    EXPECT_EQ(GameState::respawnCount, 0);
    EXPECT_EQ(LoadManager::NameScene, "SampleScene");
}

TEST_F(GameManagerTest, ArenaStageStartKeepsTheLedgerOfTheRun)
{
    ItemList::Note("Rare", "Armor", 10);
    ItemList::goldList = 25;
    ProbabilityArmor::lvlFinal = 10;
    ActiveSpellManager::isInAction = true;
    // An arena run spans several stages, so loot and the final item level carry over. Per-stage
    // state, such as a spell in progress, is still reset.
    GameManager::StartBattle(true);
    EXPECT_TRUE(GameState::arena);
    EXPECT_EQ(ItemList::itemLvl, std::vector<int> { 10 });
    EXPECT_EQ(ItemList::goldList, 25.0f);
    EXPECT_EQ(ProbabilityArmor::lvlFinal, 10);
    EXPECT_FALSE(ActiveSpellManager::isInAction);
}

TEST_F(GameManagerTest, RespawnsWithinTheLimitsOfTheStage)
{
    // The tag is all this template needs, since the test finds the respawned player by it. It is
    // registered once and used by every case.
    Prefabs::Register("TestPlayer", [](GameObject& root) { root.tag = "Player"; });
    struct Case {
        bool arena;
        int used;
        bool allowed;
    };
    // The second number counts respawns already used. A normal stage allows three, so 2 used still
    // passes and 3 does not; the arena allows one.
    const Case cases[] = {
        { false, 0, true },
        { false, 1, true },
        { false, 2, true },
        { false, 3, false },
        { true, 0, true },
        { true, 1, false },
    };
    for (const auto& c : cases) {
        SetUp();
        auto* manager = CreateManager();
        manager->playerPrefab.name = "TestPlayer";
        GameState::arena = c.arena;
        GameState::respawnCount = c.used;
        CombatUnit::deathCoord = { 4, -2, 0 };
        CombatUnit::notBattleTimer = 0;
        ActiveSpellManager::isInAction = true;

        manager->Respawn();
        auto players = GameObject::FindGameObjectsWithTag("Player");
        EXPECT_EQ(players.size(), c.allowed ? 1u : 0u) << c.arena << " " << c.used;
        // A refused respawn must not be counted.
        EXPECT_EQ(GameState::respawnCount, c.used + (c.allowed ? 1 : 0));
        // Nothing was spawned, so reading players[0] below would be out of range.
        if (!c.allowed)
            continue;
        EXPECT_EQ(players[0]->transform().position().x, 4.0f);
        EXPECT_EQ(players[0]->transform().position().y, -2.0f);
        EXPECT_EQ(CombatUnit::notBattleTimer, 2.0f);
        EXPECT_FALSE(ActiveSpellManager::isInAction);
        // The flag is set by a respawn in the arena and stays false in a normal stage.
        EXPECT_EQ(CombatUnit::afterResp, c.arena);
    }
}

TEST_F(GameManagerTest, FirstEntryReadsTheLevelsWithTheCurrentValuesAsDefaults)
{
    GameGPS::SetInt("lvlMax", 4);
    GameGPS::SetInt("lvlGeneral", 3);
    // No value is stored for this record, so the 7 already in memory serves as the default and
    // must survive the read. The two levels above are stored and replace what is in memory.
    GameState::recordLvlArena = 7;
    auto* manager = CreateManager();
    EXPECT_EQ(GameManager::instance, manager);
    EXPECT_EQ(GameState::lvlMax, 4);
    EXPECT_EQ(GameState::lvlGeneral, 3);
    EXPECT_EQ(GameState::recordLvlArena, 7);
    // Clearing the flag is what stops later managers from reading the store again.
    EXPECT_FALSE(GameState::isFirstEnter);
    EXPECT_EQ(Time::targetFrameRate(), 60);
}

TEST_F(GameManagerTest, LaterManagersDoNotStartAnotherSave)
{
    auto* first = CreateManager();
    // Changed after the first manager has read the store, so a second read would show up as 9.
    GameGPS::SetInt("lvlMax", 9);
    auto* second = CreateManager();
    // The later manager does not take over the instance, because the first entry is already done.
    EXPECT_EQ(GameManager::instance, first);
    EXPECT_EQ(GameState::lvlMax, 1) << "only the first entry reads the levels";
    EXPECT_EQ(SaveTimers(), 1u);
    EXPECT_TRUE(GameManager::AutoLogin);

    // A sign-in sets isFirstEnter again so that the reloaded hub reads the replaced store; the
    // process-wide save timer already runs and is not doubled.
    GameState::isFirstEnter = true;
    auto* third = CreateManager();
    // With the flag set again the new manager does become the instance, although the first one
    // still exists.
    EXPECT_EQ(GameManager::instance, third);
    EXPECT_EQ(GameState::lvlMax, 9);
    EXPECT_EQ(SaveTimers(), 1u);
    (void)second;
    EXPECT_TRUE(GameManager::AutoLogin);
}

TEST_F(GameManagerTest, LoadingAnUnknownSceneFallsBackToTheHub)
{
    // The loading scene counts as invalid too: as its own target it would never lead anywhere
    // else.
    for (const char* name : { "NoSuchScene", "", "Loading" }) {
        SetUp();
        // The target has to be set first, because the loading scene takes its destination from
        // this field.
        LoadManager::NameScene = name;
        SceneManager::LoadSceneImmediate("Loading");
        TickUntil([] { return SceneManager::ActiveSceneName() == "Hub"; }, 5);
        EXPECT_TRUE(Log::Contains(std::string("LoadManager: cannot load the scene \"") + name + "\""))
            << name;
    }
}

TEST_F(GameManagerTest, LoadingTakesTwoSecondsOfRealTimeWhateverTheTimeScale)
{
    // A wait in scaled time would never end at 0 and would take only half a second at 4, so these
    // values reveal which clock is used.
    for (float scale : { 1.0f, 0.0f, 4.0f }) {
        SetUp();
        Time::SetTimeScale(scale);
        LoadManager::NameScene = "Init";
        SceneManager::LoadSceneImmediate("Loading");
        float start = Time::realtimeSinceStartup();
        TickUntil([] { return SceneManager::ActiveSceneName() == "Init"; }, 5);
        EXPECT_GE(Time::realtimeSinceStartup() - start, LoadManager::MinimumSeconds) << scale;
        // The extra 0.1 seconds leaves room for the frames in which the switch itself happens.
        EXPECT_LT(Time::realtimeSinceStartup() - start, LoadManager::MinimumSeconds + 0.1f) << scale;
        // The scale is global, so it is put back before anything else runs.
        Time::SetTimeScale(1);
    }
}
