// Each figure is reported as the counter "ratio": measured time over its budget, so 1.0 is the
// limit and anything below it meets the goal.
#include "core/GameGPS.h"
#include "core/Tutorial.h"

#include "platform/Platform.h"
#include "platform/Preferences.h"
#include "platform/ProcessState.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

namespace {
// Takes the profile and throws it away, so that the figure is the store's own work.
class DiscardPreferences final : public Preferences {
public:
    std::optional<std::string> Get(const std::string&) const override { return std::nullopt; }
    void Set(const std::string&, const std::string& value) override
    {
        benchmark::DoNotOptimize(value.data());
    }
    void Delete(const std::string&) override { }
};

// A late-game profile: the key families of a player with a full equipment registry, quests and
// skills, plus a bag record of a few kilobytes.
void FillProfile(int keys)
{
    GameGPS::SetString("Inventory", std::string(3000, 'x'));
    const char* families[] = { "savedName", "savedDamage", "savedAgility", "lvlSpell", "lvlQuest",
        "statQuest", "isClick", "savedType" };
    int written = 1;
    for (int i = 0; written < keys; ++i)
        for (const char* family : families) {
            if (written++ >= keys)
                break;
            std::string key = family + std::to_string(i);
            if (i % 3 == 0)
                GameGPS::SetString(key, "HelmetKnight[" + std::to_string(i) + "]");
            else if (i % 3 == 1)
                GameGPS::SetFloat(key, 1234.567f * static_cast<float>(i));
            else
                GameGPS::SetInt(key, i * 7);
        }
}

void SaveOf400KeyProfile(benchmark::State& state)
{
    constexpr double budgetSeconds = 100e-6;
    ProcessState::Restart();
    Platform::SetPreferences(std::make_shared<DiscardPreferences>());
    Tutorial::isOverTut = true;
    FillProfile(400);
    if (GameGPS::Data().items.size() != 400)
        state.SkipWithError("the profile does not have 400 keys");
    GameGPS::Save();

    auto begin = std::chrono::steady_clock::now();
    for (auto _ : state)
        GameGPS::Save();
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - begin;
    state.counters["ratio"] = elapsed.count() / static_cast<double>(state.iterations()) / budgetSeconds;
    state.counters["keys"] = static_cast<double>(GameGPS::Data().items.size());
    Platform::UseMemoryServices();
}
}

BENCHMARK(SaveOf400KeyProfile)->Unit(benchmark::kMicrosecond);
