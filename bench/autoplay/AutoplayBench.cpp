// The autoplay's figures: seconds of game time the bot plays per second of wall-clock time
// (budget: at least 1,000) and the process's peak memory while it plays (budget: 512 MiB). Each
// budget_ratio is the figure over its budget the way a time is: below 1 is within the budget.
#include "app/autoplay/AutoplaySession.h"

#include "platform/Log.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {
constexpr double SpeedBudget = 1000; // game seconds per wall second, at least
constexpr double MemoryBudgetMiB = 512;

double PeakRssMiB()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0; // ru_maxrss is in KiB on Linux
}

void AutoplayStages(benchmark::State& state)
{
    Log::SetPrintLevel(Log::Level::Error);
    double game = 0, wall = 0;
    int stages = 0;
    unsigned long long seed = 11;
    for (auto _ : state) {
        SessionSetup setup;
        setup.goal.stages = 2;
        setup.goal.out = nullptr;
        setup.seed = seed++;
        SessionResult r = AutoplaySession::Run(setup);
        if (r.outcome != AutoplayBot::Outcome::Reached) {
            state.SkipWithError(("the bot did not reach its goal: " + r.reason).c_str());
            return;
        }
        game += r.gameSeconds;
        wall += r.loopWallSeconds;
        stages += static_cast<int>(r.stages.size());
    }
    double speed = wall > 0 ? game / wall : 0;
    state.counters["game_s_per_wall_s"] = speed;
    state.counters["speed_budget_ratio"] = speed > 0 ? SpeedBudget / speed : 1e9;
    state.counters["peak_rss_mib"] = PeakRssMiB();
    state.counters["memory_budget_ratio"] = PeakRssMiB() / MemoryBudgetMiB;
    state.counters["stages"] = stages;
}
BENCHMARK(AutoplayStages)->Iterations(3)->Unit(benchmark::kSecond);
}
