// Each figure is reported as the counter "budget_ratio": measured time over its budget, so a
// figure below 1 is within the budget.
#include "content/InstallContent.h"
#include "content/dungeon/DungeonContent.h"
#include "dungeon/Dungeon.h"
#include "dungeon/DungeonBuilder.h"
#include "dungeon/StagePopulator.h"
#include "platform/GameObject.h"
#include "platform/Platform.h"
#include "platform/ProcessState.h"
#include "platform/Random.h"
#include "platform/World.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {
SpawnOption Option(const std::string& prefab, int minCount, int maxCount)
{
    SpawnOption o;
    o.gameObject = PrefabRef { prefab };
    o.minSpawnCount = minCount;
    o.maxSpawnCount = maxCount;
    return o;
}

// A stage of 13 x 13 rooms with everything the population scatters for a stage factor of the
// room count (8 is the largest normal stage, with 45 enemies; the enemies scale with the rooms).
// Timed: the layout, the tiles (each room's floor one tilemap object painted with its cells, one
// object per wall, corner and corridor tile), the boss and start marker, every spawn option
// served (the spawners making their enemies) and the doors. Budget: 0.5 ms at eight rooms, the
// same per room at the other sizes. "objects" counts what the builder made.
void GenerateAndBuildStage(benchmark::State& state)
{
    const int c = static_cast<int>(state.range(0));
    const double budgetSeconds = 0.5e-3 * c / 8.0;
    Platform::UseMemoryServices();
    ProcessState::Restart();
    InstallContent();
    Random::InitState(8);
    StagePopulator* populator = DungeonContent::BuildStageObjects();
    DungeonBuilder& builder = *populator->dungeonBuilder;
    populator->ApplyTheme(2);
    builder.exitPrefab = PrefabRef { DungeonContent::EnemyKinds().front() };
    builder.minRoomSize = 12;
    builder.maxRoomSize = 14;
    builder.maximumRoomCount = c;
    builder.minimumRoomMargin = 6;
    builder.roomMargin = 6;
    builder.spawnOptions.push_back(Option(DungeonContent::kChest, c, c + 2));
    builder.spawnOptions.push_back(Option(DungeonContent::kBarrel, 2 * c, 3 * c));
    builder.spawnOptions.push_back(Option(DungeonContent::kCrystal, 6 * c, 4 * c));
    builder.spawnOptions.push_back(Option(DungeonContent::kCoin, c + 1, c + 4));
    builder.spawnOptions.push_back(Option(DungeonContent::kGoblinObj, 45 * c / 8, 45 * c / 8));

    std::chrono::duration<double> timed {};
    size_t objects = 0;
    for (auto _ : state) {
        auto begin = std::chrono::steady_clock::now();
        const bool built = builder.Generate();
        timed += std::chrono::steady_clock::now() - begin;
        if (!built || DungeonBuilder::Dungeon::rooms.size() != static_cast<size_t>(c)) {
            state.SkipWithError("the stage was not built with the rooms asked for");
            break;
        }
        state.PauseTiming();
        objects = builder.gameObject()->childCount();
        builder.ClearOldDungeon(true);
        for (GameObject* enemy : GameObject::FindGameObjectsWithTag("Enemy"))
            Destroy(enemy);
        World::Get().Tick(1.f / 60.f);
        state.ResumeTiming();
    }
    state.counters["budget_ratio"] = timed.count() / static_cast<double>(state.iterations()) / budgetSeconds;
    state.counters["objects"] = static_cast<double>(objects);
    ProcessState::Restart();
}
}

BENCHMARK(GenerateAndBuildStage)->Arg(2)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond);
