/*
 * Checks how a dungeon stage is filled: how many rooms, enemies and pickups a start produces,
 * which tiles and spawn options it sets, and where the boss, portal and final chest land. The
 * fixture builds one populator with its builder; the stage tests then seed Random, set the level
 * and flags, call dungeonStarter() and compare ranges scaled by stageFactor with the builder's
 * children. Old objects leave only at the end of the frame, so a tick has to come between a start
 * and a count. Rooms, level and the live registers are static state, which makes the order of
 * writes and starts matter.
 */
#include "EngineTest.h"
#include "core/GameState.h"

#include "combat/CombatUnit.h"
#include "content/InstallContent.h"
#include "content/dungeon/DungeonContent.h"
#include "core/Tutorial.h"
#include "dungeon/BarrelScript.h"
#include "dungeon/CharacterControls.h"
#include "dungeon/ChestScript.h"
#include "dungeon/CoinScript.h"
#include "dungeon/Dungeon.h"
#include "dungeon/DungeonBuilder.h"
#include "dungeon/PortalScript.h"
#include "dungeon/StagePopulator.h"
#include "dungeon/WallScript.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Prefabs.h"
#include "platform/ProcessState.h"
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

using Dungeon = DungeonBuilder::Dungeon;

namespace {

class StagePopulatorTest : public EngineTest {
protected:
    StagePopulator* populator { nullptr };
    DungeonBuilder* builder { nullptr };
    // These two are references, so assigning to them in a test changes the global state that the
    // next start reads.
    bool& arena { GameState::arena };
    int& level { GameState::lvlGeneral };
    // Number of options the scene has before a start; everything from this index on was appended
    // by dungeonStarter().
    size_t sceneOptions { 0 };

    void SetUp() override
    {
        EngineTest::SetUp();
        InstallContent();
        // An empty template is enough here, because the tests only look at the portal's position
        // and its registration. The check keeps a portal that is already registered.
        if (!Prefabs::Has(DungeonContent::kPortal))
            Prefabs::Register(DungeonContent::kPortal, [](GameObject&) {});
        // Where the last enemy died.
        ChestScript::finalChestCoord = { 4, 5, 0 };
        populator = DungeonContent::BuildStageObjects();
        builder = populator->dungeonBuilder.get();
        sceneOptions = builder->spawnOptions.size();
    }

    // Objects of the builder by template, counted by name.
    std::map<std::string, int> Built() const
    {
        std::map<std::string, int> counts;
        // Objects waiting for destruction are still children until the frame ends. Counting before
        // a tick would mix the old stage with the new one.
        for (GameObject* o : builder->gameObject()->children())
            ++counts[o->name];
        return counts;
    }

    std::vector<std::string> AppendedOptions() const
    {
        std::vector<std::string> names;
        // Starts past the scene's own options, so the result keeps the order in which the start
        // appended its own.
        for (size_t i = sceneOptions; i < builder->spawnOptions.size(); ++i)
            names.push_back(builder->spawnOptions[i].gameObject.name);
        return names;
    }
};

TEST_F(StagePopulatorTest, StageFactorByLevel)
{
    struct Case {
        bool arena;
        int level;
        std::set<int> values;
    };
    // The pairs 4/5 and 10/11 sit on both sides of each level boundary. In the arena the level
    // makes no difference: 1 and 40 both give 2.
    const Case cases[] = {
        { true, 1, { 2 } },
        { true, 40, { 2 } },
        { false, 1, { 3, 4 } },
        { false, 4, { 3, 4 } },
        { false, 5, { 4, 5, 6 } },
        { false, 10, { 4, 5, 6 } },
        { false, 11, { 6, 7, 8 } },
        { false, 300, { 6, 7, 8 } },
    };
    for (const Case& c : cases) {
        std::set<int> seen;
        // The factor is random within its band. Comparing the whole set after 200 draws checks two
        // things: no value falls outside the band, and each value in it does turn up.
        for (int i = 0; i < 200; ++i)
            seen.insert(StagePopulator::StageFactor(c.arena, c.level));
        EXPECT_EQ(seen, c.values) << (c.arena ? "arena " : "stage ") << c.level;
    }
}

TEST_F(StagePopulatorTest, ThemesSetTheBuildersTiles)
{
    const auto& themes = DungeonContent::Themes();
    ASSERT_EQ(themes.size(), 6u);
    for (int t = 0; t < 6; ++t) {
        populator->ApplyTheme(t);
        EXPECT_EQ(builder->floorPrefab.name, themes[t].floor) << t;
        // Rooms and corridors share one floor tile, while their walls come from separate fields of
        // the theme.
        EXPECT_EQ(builder->corridorFloorPrefab.name, themes[t].floor) << t;
        EXPECT_EQ(builder->corridorWallPrefab.name, themes[t].corridorWall) << t;
        EXPECT_EQ(builder->wallPrefab.name, themes[t].roomWall) << t;
        EXPECT_EQ(builder->cornerPrefab.name, themes[t].corner) << t;
    }
    EXPECT_EQ(themes[3].floor, "Dungeon/tileStone");
    EXPECT_EQ(themes[3].corridorWall, "Dungeon/wall1");
    EXPECT_EQ(themes[4].corridorWall, "Dungeon/wallDirt");
}

TEST_F(StagePopulatorTest, ArenaHasTwoRoomsAndNoPickups)
{
    struct Case {
        int level;
        bool tutorialDone;
        int minEnemies, maxEnemies; // upper bound excluded
    };
    // With a factor of 2, level 8 gives 5*2 to 6*2-1 enemies, so 10 or 11, and the unfinished
    // tutorial adds none there. Level 3 gives 3*2 to 5*2-1, so 6 to 9, and one more, 7 to 10,
    // while the tutorial battle is still open.
    for (const Case& c : { Case { 8, false, 10, 12 }, Case { 3, true, 6, 10 }, Case { 3, false, 7, 11 } }) {
        for (uint64_t seed = 1; seed <= 6; ++seed) {
            Random::InitState(seed);
            arena = true;
            level = c.level;
            Tutorial::isOverTutBattle = c.tutorialDone;
            populator->dungeonStarter();
            // Two rooms match the arena's stage factor of 2. This is an ASSERT because the counts
            // below make no sense with another layout.
            ASSERT_EQ(Dungeon::rooms.size(), 2u);
            for (const auto& r : Dungeon::rooms)
                EXPECT_TRUE(r->w == 13 && r->h == 13);
            EXPECT_EQ(populator->stageFactor, 2);
            EXPECT_GE(populator->enemyCount, c.minEnemies) << "level " << c.level;
            EXPECT_LT(populator->enemyCount, c.maxEnemies) << "level " << c.level;

            // The previous stage's objects go at the end of the frame.
            Tick();
            auto built = Built();
            EXPECT_EQ(built["chest"], 0);
            EXPECT_EQ(built["animBarrel"], 0);
            EXPECT_EQ(built["coin"], 0);
            // Crystals follow the same rule as in a normal stage, 4 to just under 6 per factor: 8
            // to 11 for a factor of 2.
            EXPECT_GE(built["crystal"], 8);
            EXPECT_LT(built["crystal"], 12);
            EXPECT_EQ(built["goblinObj"], populator->enemyCount);
            // Theme 1 is the ice theme; under the other themes no snow may appear at all.
            EXPECT_EQ(built["snow"] > 0, populator->theme == 1);
            ASSERT_NE(builder->bossObject(), nullptr);
        }
    }
}

TEST_F(StagePopulatorTest, StageCountsFollowTheStageFactor)
{
    for (uint64_t seed = 1; seed <= 8; ++seed) {
        Random::InitState(seed);
        // Levels run from 3 to 24 in steps of 3, which takes the factor through all three bands of
        // the normal stage.
        level = static_cast<int>(seed * 3);
        Tutorial::isOverTutBattle = true;
        populator->dungeonStarter();
        const int c = populator->stageFactor;
        ASSERT_EQ(static_cast<int>(Dungeon::rooms.size()), c) << "seed " << seed;
        Tick();
        auto built = Built();
        // All upper bounds are exclusive. A factor of 6, for example, allows 6 or 7 chests, 12 to
        // 17 barrels, 24 to 35 crystals and 7 to 9 coins.
        EXPECT_GE(built["chest"], c);
        EXPECT_LT(built["chest"], c + 2);
        EXPECT_GE(built["animBarrel"], 2 * c);
        EXPECT_LT(built["animBarrel"], 3 * c);
        EXPECT_GE(built["crystal"], 4 * c);
        EXPECT_LT(built["crystal"], 6 * c);
        EXPECT_GE(built["coin"], c + 1);
        EXPECT_LT(built["coin"], c + 4);
        EXPECT_EQ(built["goblinObj"], populator->enemyCount);
        // Level 3, from the first seed, uses the lower and wider enemy range, so this tighter one
        // applies from the second seed on. A factor of 6 gives 30 to 35 enemies.
        if (level > 5) {
            EXPECT_GE(populator->enemyCount, 5 * c);
            EXPECT_LT(populator->enemyCount, 6 * c);
        }
        // Fails only if the list became shorter than the scene's own options, that is, if a start
        // removed more than it had appended.
        EXPECT_EQ(builder->spawnOptions.size(), sceneOptions + AppendedOptions().size());
    }
}

TEST_F(StagePopulatorTest, FirstStageBeforeTheBattleTutorialAddsOneEnemy)
{
    level = 1;
    // Indexed by the tutorial flag: false is 0, true is 1.
    int counts[2];
    for (bool done : { false, true }) {
        // The same seed before both starts replays the same random draws, so the tutorial flag is
        // the only difference. Without it the exact comparison at the end could not hold.
        Random::InitState(555);
        Tutorial::isOverTutBattle = done;
        populator->dungeonStarter();
        const int c = populator->stageFactor;
        EXPECT_TRUE(c == 3 || c == 4);
        counts[done] = populator->enemyCount;
        // For a factor of 3 the count is 9 to 14 with the tutorial battle done and 10 to 15 before
        // it.
        EXPECT_GE(counts[done], 3 * c + (done ? 0 : 1));
        EXPECT_LT(counts[done], 5 * c + (done ? 0 : 1));
        Tick();
    }
    EXPECT_EQ(counts[false], counts[true] + 1);
}

TEST_F(StagePopulatorTest, SnowComesFirstOnlyInTheIceTheme)
{
    const std::vector<std::string> rest { DungeonContent::kChest, DungeonContent::kBarrel,
        DungeonContent::kCrystal, DungeonContent::kCoin, DungeonContent::kGoblinObj };
    std::set<int> themes;
    // The theme is random, so seeds are tried until all six have come up, with 40 as the limit.
    // The final check fails if one was missed, since the snow case might then not have been
    // tested.
    for (uint64_t seed = 1; seed <= 40 && themes.size() < 6; ++seed) {
        Random::InitState(seed);
        populator->dungeonStarter();
        themes.insert(populator->theme);
        auto expected = rest;
        if (populator->theme == 1)
            expected.insert(expected.begin(), DungeonContent::kSnow);
        // Compares the full list in order. Options left over from the previous start would also
        // show up here.
        EXPECT_EQ(AppendedOptions(), expected) << "theme " << populator->theme;
        Tick();
    }
    EXPECT_EQ(themes.size(), 6u);
}

TEST_F(StagePopulatorTest, BossOnTheGoalRoomCornerAndPortalOnItsCentre)
{
    Random::InitState(2024);
    level = 7;
    populator->dungeonStarter();
    // Refers to the room of this start; another dungeonStarter() call would replace the rooms
    // under it.
    const Room& goal = *Dungeon::goalRoom;
    GameObject* boss = builder->bossObject();
    ASSERT_NE(boss, nullptr);
    // The boss stands on the room's x/y corner, not its centre. Only x and y are compared, so its
    // depth is left open.
    EXPECT_EQ(boss->transform().position().xy(), Vector2(float(goal.x), float(goal.y)));
    ASSERT_NE(boss->GetComponent<CombatUnit>(), nullptr);
    EXPECT_TRUE(boss->GetComponent<CombatUnit>()->isBoss);
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(builder->exitPrefab.name.rfind(DungeonContent::kEnemyPrefix, 0), 0u);

    Tick(2);
    GameObject* portal = populator->SetPortal();
    ASSERT_NE(portal, nullptr);
    // Unlike the boss, the portal uses the centre of the room, and its depth of -3 is part of the
    // check.
    EXPECT_EQ(portal->transform().position(), Vector3(float(goal.CentreX()), float(goal.CentreY()), -3));
}

TEST_F(StagePopulatorTest, BarrelEnemiesAndTheFinalChest)
{
    GameObject* unit = populator->SpawnGoblin({ 2, 3, 0 });
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->transform().position().xy(), Vector2(2, 3));
    ASSERT_NE(unit->GetComponent<CombatUnit>(), nullptr);
    EXPECT_TRUE(unit->GetComponent<CombatUnit>()->isSpawn);

    GameObject* chest = populator->SpawnChest();
    ASSERT_NE(chest, nullptr);
    // The chest appears 10 units above the spot where the last enemy died: the fixture set (4, 5),
    // so y becomes 15.
    EXPECT_EQ(chest->transform().position().xy(), Vector2(4, 15));
    ASSERT_NE(chest->GetComponent<ChestScript>(), nullptr);
    EXPECT_TRUE(chest->GetComponent<ChestScript>()->finalChest);
    // No sound manager in this scene: it says which sound it was asked for.
    EXPECT_TRUE(Log::Contains("sound 8 is not played"));
}

TEST_F(StagePopulatorTest, PickupsAndThePortalAreRegisteredWhileTheyExist)
{
    // The second stage replaces the first: its pickups, and only they, are in the registers.
    for (uint64_t seed : { 5, 6 }) {
        Random::InitState(seed);
        level = 6;
        Tutorial::isOverTutBattle = true;
        populator->dungeonStarter();
        Tick();
        auto built = Built();
        ASSERT_GT(built["chest"], 0);
        // Equal sizes after the second start show that the first stage's chests have left the
        // register; otherwise it would hold more than the builder has children.
        EXPECT_EQ(static_cast<int>(ChestScript::live.size()), built["chest"]) << "seed " << seed;
        EXPECT_EQ(static_cast<int>(BarrelScript::live.size()), built["animBarrel"]) << "seed " << seed;
        EXPECT_EQ(static_cast<int>(CoinScript::live.size()), built["coin"]) << "seed " << seed;
        for (ChestScript* c : ChestScript::live)
            EXPECT_EQ(c->gameObject()->parent(), builder->gameObject());
        for (CoinScript* c : CoinScript::live)
            EXPECT_EQ(c->gameObject()->parent(), builder->gameObject());
    }
    // A collected coin is hidden and stays listed; a destroyed barrel leaves.
    CoinScript* coin = CoinScript::live.front();
    coin->Collect();
    EXPECT_EQ(CoinScript::live.front(), coin);
    BarrelScript* barrel = BarrelScript::live.front();
    // Taken before the destruction, because the barrel leaves the register by the end of the tick.
    const size_t barrels = BarrelScript::live.size();
    Destroy(barrel->gameObject());
    Tick();
    EXPECT_EQ(BarrelScript::live.size(), barrels - 1);
    // Only the pointer value is compared. The barrel is gone by now and must not be dereferenced.
    EXPECT_EQ(std::count(BarrelScript::live.begin(), BarrelScript::live.end(), barrel), 0);

    GameObject* portal = populator->SetPortal();
    ASSERT_NE(portal, nullptr);
    Tick();
    ASSERT_NE(PortalScript::instance, nullptr);
    EXPECT_EQ(PortalScript::instance->gameObject(), portal);
    Destroy(portal);
    Tick();
    // A destroyed portal has to clear the static pointer, or later readers would follow it to a
    // dead object.
    EXPECT_EQ(PortalScript::instance, nullptr);

    // A restart drops its objects without their hooks: the registers start empty again.
    ProcessState::Restart();
    EXPECT_TRUE(ChestScript::live.empty());
    EXPECT_TRUE(BarrelScript::live.empty());
    EXPECT_TRUE(CoinScript::live.empty());
}

TEST_F(StagePopulatorTest, ABarrelsEnemyIsAStrayOfTheStage)
{
    auto* controls = GameObject::Create("CharacterControls")->AddComponent<CharacterControls>();
    GameObject* unit = populator->SpawnGoblin({ 2, 3, 0 });
    ASSERT_NE(unit, nullptr);
    CombatUnit* stray = unit->GetComponent<CombatUnit>();
    Tick(2);
    // The spawned unit must be the single stray and must not also count among the regular
    // characters.
    EXPECT_EQ(controls->Strays, std::vector<CombatUnit*> { stray });
    EXPECT_TRUE(controls->Chars.empty());
}

TEST_F(StagePopulatorTest, SecondStartDoesNotPileUpOptions)
{
    Random::InitState(9);
    populator->dungeonStarter();
    const size_t first = builder->spawnOptions.size();
    Tick();
    populator->dungeonStarter();
    // A start appends five options, or six with snow. The second count can therefore be one higher
    // or lower, while options piling up would add at least five.
    EXPECT_LE(builder->spawnOptions.size(), first + 1) << "at most the snow option differs";
    // Written as an addition because the sizes are unsigned and a subtraction could wrap around.
    EXPECT_GE(builder->spawnOptions.size() + 1, first);
}

}
