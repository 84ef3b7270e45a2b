// Each figure is reported as the counter "ratio": measured time over its budget, so 1.0 is the
// limit and anything below it meets the goal.
#include "core/AES.h"
#include "core/GameGPS.h"
#include "core/Tutorial.h"

#include "platform/Platform.h"
#include "platform/Preferences.h"
#include "platform/ProcessState.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {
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

double ThreadSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A save as the game makes it: the profile differs from the one on disk (a balance changed), so
// the preferences file really takes a new blob each time. The time counted is the CPU time of
// the game's thread inside Save; the wait until the blob is on disk is not the game's, and is
// taken between iterations so that every save reaches the disk on its own.
void SaveOf400KeyProfile(benchmark::State& state)
{
    constexpr double budgetSeconds = 50e-6;
    ProcessState::Restart();
    auto dir = std::filesystem::temp_directory_path() / ("runedeep-savebench-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    auto prefs = std::make_shared<SqlitePreferences>((dir / "prefs.db").string());
    if (!prefs->IsOpen())
        state.SkipWithError(("cannot open the preferences: " + prefs->Error()).c_str());
    Platform::SetPreferences(prefs);
    Tutorial::isOverTut = true;
    FillProfile(400);
    if (GameGPS::Data().items.size() != 400)
        state.SkipWithError("the profile does not have 400 keys");
    GameGPS::Save();

    double cpu = 0;
    double wall = 0;
    int gold = 0;
    for (auto _ : state) {
        GameGPS::SetInt("savedDamage1", ++gold);
        auto wallBegin = std::chrono::steady_clock::now();
        double cpuBegin = ThreadSeconds();
        GameGPS::Save();
        double spent = ThreadSeconds() - cpuBegin;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBegin).count();
        cpu += spent;
        state.SetIterationTime(spent);
        state.PauseTiming();
        prefs->Flush();
        state.ResumeTiming();
    }
    prefs->Flush();
    const double n = static_cast<double>(state.iterations());
    state.counters["ratio"] = cpu / n / budgetSeconds;
    state.counters["cpu_us"] = cpu / n * 1e6;
    state.counters["wall_us"] = wall / n * 1e6;
    state.counters["keys"] = static_cast<double>(GameGPS::Data().items.size());
    SqlitePreferences check((dir / "prefs.db").string());
    if (check.GetString("profile") != prefs->GetString("profile"))
        state.SkipWithError("the last profile did not reach the file");
    Platform::UseMemoryServices();
    prefs.reset();
    std::filesystem::remove_all(dir);
}
}

BENCHMARK(SaveOf400KeyProfile)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(2000);

namespace {
// Where a save's time goes, without the disk: the JSON text of the store (only the changed
// entries are written afresh), the cipher with its Base64 text, and the two together.
void SaveStepsOf400KeyProfile(benchmark::State& state)
{
    ProcessState::Restart();
    Platform::SetPreferences(std::make_shared<MemoryPreferences>());
    FillProfile(400);
    const int step = static_cast<int>(state.range(0));
    state.SetLabel(step == 0 ? "json" : step == 1 ? "cipher+base64" : "blob");
    const std::string json = GameGPS::ToJson(GameGPS::Data());
    int gold = 0;
    for (auto _ : state) {
        GameGPS::SetInt("savedDamage1", ++gold);
        if (step == 0)
            benchmark::DoNotOptimize(GameGPS::ToJson(GameGPS::Data()));
        else if (step == 1)
            benchmark::DoNotOptimize(AES::Encrypt(json, "Tm4&Qx9!Lp7#Vc2$"));
        else
            benchmark::DoNotOptimize(GameGPS::BuildBlob(GameGPS::Data()));
    }
    state.counters["bytes"] = static_cast<double>(json.size());
    Platform::UseMemoryServices();
}
}

BENCHMARK(SaveStepsOf400KeyProfile)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
