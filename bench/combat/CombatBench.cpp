// Each figure is reported as the counter "budget_ratio": measured time over its budget, so a
// figure below 1 is within the budget.
#include "app/autoplay/BattlePilot.h"
#include "core/GameState.h"

#include "combat/CombatUnit.h"
#include "content/InstallContent.h"
#include "content/battle/BattleContent.h"
#include "content/dungeon/DungeonContent.h"
#include "core/GameGPS.h"
#include "core/Tutorial.h"
#include "dungeon/CharacterControls.h"
#include "dungeon/Dungeon.h"
#include "dungeon/DungeonBuilder.h"
#include "dungeon/StagePopulator.h"

#include "platform/GameObject.h"
#include "platform/Platform.h"
#include "platform/ProcessState.h"
#include "platform/Random.h"
#include "platform/SceneManager.h"
#include "platform/Time.h"
#include "platform/World.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {
SpawnOption Option(const std::string& prefab, int count)
{
    SpawnOption o;
    o.gameObject = PrefabRef { prefab };
    o.minSpawnCount = count;
    o.maxSpawnCount = count;
    return o;
}

// One frame of the largest stage: eight 13 x 13 rooms, 47 enemies and the boss, all chasing
// the player across the map (no truce ends, so nobody strikes). Timed: one fixed step with the
// physics and triggers, every frame step, the end-of-frame work.
void OneFrameEightRoomsFortyEightChasing(benchmark::State& state)
{
    constexpr double budgetSeconds = 0.5e-3;
    Platform::UseMemoryServices();
    ProcessState::Restart();
    InstallContent();
    Random::InitState(48);
    Tutorial::isOverTutBattle = true;
    GameState::lvlGeneral = 12;
    StagePopulator* populator = DungeonContent::BuildStageObjects();
    BattleContent::BuildBattle();
    DungeonBuilder& builder = *populator->dungeonBuilder;
    populator->ApplyTheme(2);
    builder.exitPrefab = PrefabRef { DungeonContent::EnemyKinds().front() };
    builder.minRoomSize = 12;
    builder.maxRoomSize = 14;
    builder.maximumRoomCount = 8;
    builder.minimumRoomMargin = 6;
    builder.roomMargin = 6;
    builder.spawnOptions.push_back(Option(DungeonContent::kGoblinObj, 47));
    if (!builder.Generate() || DungeonBuilder::Dungeon::rooms.size() != 8) {
        state.SkipWithError("the stage was not built with eight rooms");
        return;
    }
    World::Get().Run(3, 0.02f);
    CombatUnit::notBattleTimer = 1e9f;
    const auto enemies = GameObject::FindObjectsOfType<CombatUnit>();
    int count = 0;
    for (CombatUnit* u : enemies)
        if (!u->isPlayer) {
            u->maxDistance = 1e6f;
            ++count;
        }
    if (count != 48) {
        state.SkipWithError("the stage does not hold 48 enemies");
        return;
    }
    World::Get().Run(5, 0.02f);
    std::chrono::duration<double> timed {};
    for (auto _ : state) {
        CombatUnit::notBattleTimer = 1e9f;
        auto begin = std::chrono::steady_clock::now();
        World::Get().Tick(0.02f);
        timed += std::chrono::steady_clock::now() - begin;
    }
    int chasing = 0;
    for (CombatUnit* u : GameObject::FindObjectsOfType<CombatUnit>())
        if (!u->isPlayer && u->needFindPlayer)
            ++chasing;
    state.counters["budget_ratio"] = timed.count() / static_cast<double>(state.iterations()) / budgetSeconds;
    state.counters["chasing"] = chasing;
    state.counters["objects"] = static_cast<double>(World::Get().ObjectCount());
    ProcessState::Restart();
}

// A whole level-1 stage played by the bot at a fixed 60 frames per second until it is cleared.
// The figure is wall time per simulated second over a budget of 1/50 s: below 1, the stage runs
// more than fifty times faster than real time.
void FullStageAtSixtyFps(benchmark::State& state)
{
    constexpr double budgetWallPerSimSecond = 1.0 / 50;
    double simulated = 0;
    std::chrono::duration<double> wall {};
    int cleared = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Platform::UseMemoryServices();
        ProcessState::Restart();
        InstallContent();
        Random::InitState(20261223 + static_cast<uint64_t>(cleared));
        Tutorial::isOverTut = true;
        Tutorial::isOverTutBattle = true;
        GameGPS::SetFloat("powerPassSpell0", 400);
        GameState::lvlGeneral = 1;
        SceneManager::LoadSceneImmediate("SampleScene");
        World::Get().Run(2, 1.f / 60);
        BattlePilot pilot;
        pilot.Reset();
        const float start = Time::time();
        state.ResumeTiming();
        auto begin = std::chrono::steady_clock::now();
        CharacterControls* controls = CharacterControls::instance;
        World::Get().RunUntil(
            [&] {
                pilot.Step(Time::realtimeSinceStartup());
                return !controls || controls->finalCount > 0 || !controls->Character
                    || controls->Character->curHealth <= 0;
            },
            1e6f, 1.f / 60);
        wall += std::chrono::steady_clock::now() - begin;
        state.PauseTiming();
        simulated += Time::time() - start;
        if (controls && controls->finalCount > 0)
            ++cleared;
        ProcessState::Restart();
        state.ResumeTiming();
    }
    if (cleared != static_cast<int>(state.iterations()))
        state.SkipWithError("a stage was not cleared");
    const double perSim = simulated > 0 ? wall.count() / simulated : 0;
    state.counters["budget_ratio"] = perSim / budgetWallPerSimSecond;
    state.counters["sim_seconds_per_wall_second"] = perSim > 0 ? 1 / perSim : 0;
}
}

BENCHMARK(OneFrameEightRoomsFortyEightChasing)->Unit(benchmark::kMicrosecond);
BENCHMARK(FullStageAtSixtyFps)->Unit(benchmark::kMillisecond)->Iterations(3);
