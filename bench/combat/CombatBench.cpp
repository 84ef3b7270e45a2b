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
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

namespace {
// The frame budget at 48 enemies; the other sizes are held to the same cost per enemy, so that a
// growth faster than linear shows as a ratio above 1 at 200.
constexpr double kFrameBudgetAt48 = 0.1e-3;
constexpr float kFrame = 0.02f;

// Seconds per frame by enemy count, for the growth line printed after the run.
std::map<int, double>& FrameSeconds()
{
    static std::map<int, double> seconds;
    return seconds;
}

SpawnOption Option(const std::string& prefab, int count)
{
    SpawnOption o;
    o.gameObject = PrefabRef { prefab };
    o.minSpawnCount = count;
    o.maxSpawnCount = count;
    return o;
}

std::vector<CombatUnit*> Enemies()
{
    std::vector<CombatUnit*> out;
    for (CombatUnit* u : GameObject::FindObjectsOfType<CombatUnit>())
        if (!u->isPlayer)
            out.push_back(u);
    return out;
}

// Runs the stage until no enemy has gone more than a tenth of a unit in the last second: each
// has reached the player or stands against the wall between them. Returns how many still moved
// when the limit of game time ran out (0 when they settled).
int Converge(float maxSeconds)
{
    const int framesPerSecond = static_cast<int>(std::lround(1 / kFrame));
    for (float t = 0; t < maxSeconds; t += 1) {
        std::vector<std::pair<CombatUnit*, Vector2>> before;
        for (CombatUnit* u : Enemies())
            before.push_back({ u, u->transform().position().xy() });
        for (int i = 0; i < framesPerSecond; ++i) {
            CombatUnit::notBattleTimer = 1e9f;
            World::Get().Tick(kFrame);
        }
        int moving = 0;
        for (auto& [u, at] : before)
            if ((u->transform().position().xy() - at).magnitude() > 0.1f)
                ++moving;
        if (moving == 0)
            return 0;
        if (t + 1 >= maxSeconds)
            return moving;
    }
    return 0;
}

// One frame of the largest stage: eight 13 x 13 rooms, the enemies (the boss among them), all
// chasing the player across the map with no truce ending, so nobody strikes. They are let
// converge first, so the figure is the steady frame and not the time they take to arrive.
// Timed: one fixed step with the physics and triggers, every frame step, the end-of-frame work.
void OneFrameEightRoomsChasing(benchmark::State& state)
{
    const int enemies = static_cast<int>(state.range(0));
    const double budgetSeconds = kFrameBudgetAt48 * enemies / 48.0;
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
    builder.spawnOptions.push_back(Option(DungeonContent::kGoblinObj, enemies - 1));
    if (!builder.Generate() || DungeonBuilder::Dungeon::rooms.size() != 8) {
        state.SkipWithError("the stage was not built with eight rooms");
        return;
    }
    World::Get().Run(3, kFrame);
    CombatUnit::notBattleTimer = 1e9f;
    for (CombatUnit* u : Enemies())
        u->maxDistance = 1e6f;
    if (static_cast<int>(Enemies().size()) != enemies) {
        state.SkipWithError("the stage does not hold the enemies asked for");
        return;
    }
    const int stillMoving = Converge(120);
    std::chrono::duration<double> timed {};
    for (auto _ : state) {
        CombatUnit::notBattleTimer = 1e9f;
        auto begin = std::chrono::steady_clock::now();
        World::Get().Tick(kFrame);
        timed += std::chrono::steady_clock::now() - begin;
    }
    int chasing = 0, inContact = 0;
    for (CombatUnit* u : Enemies()) {
        if (u->needFindPlayer)
            ++chasing;
        if (u->Enemy)
            ++inContact;
    }
    const double perFrame = timed.count() / static_cast<double>(state.iterations());
    FrameSeconds()[enemies] = perFrame;
    state.counters["budget_ratio"] = perFrame / budgetSeconds;
    state.counters["chasing"] = chasing;
    state.counters["in_contact"] = inContact;
    state.counters["still_moving"] = stillMoving;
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

BENCHMARK(OneFrameEightRoomsChasing)->Arg(12)->Arg(48)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(FullStageAtSixtyFps)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The frame's growth with the enemy count: an exponent of 1 is linear.
    const auto& s = FrameSeconds();
    if (s.count(12) && s.count(200) && s.at(12) > 0)
        std::printf("frame growth from 12 to 200 enemies: n^%.2f (linear is n^1)\n",
            std::log(s.at(200) / s.at(12)) / std::log(200.0 / 12.0));
    return 0;
}
