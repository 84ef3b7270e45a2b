// CPU of the game idling in the hub, drawn by the SDL backend under Xvfb with the vertical sync
// off: the real executable runs with a fresh profile, an input script takes it through the hub
// tour and then leaves it alone, and the process's CPU time (all its threads, the software
// renderer's among them) is read from /proc over five seconds of wall time once it has been
// idle for three. The figure is that CPU per second of wall time, as a share of one core
// (cpu_share) and as a ratio to the budget of 0.15 of a core (budget_ratio). Without a display
// the program starts itself again inside xvfb-run. RUNEDEEP_BENCH_SET adds settings to the game's
// (key=value, separated by spaces), to measure without the pacing: "idle_frame_rate=0" draws every
// frame, "frame_rate=1000" all but lifts the cap.
#include "UnderXvfb.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {
constexpr double kBudget = 0.15;
constexpr double kIdleFirst = 3;
constexpr double kMeasured = 5;

// utime + stime of a process in seconds, or a negative number once it is gone.
double CpuSeconds(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string f;
    unsigned long long utime = 0, stime = 0;
    // After the name: state is field 3; utime and stime are fields 14 and 15.
    for (int field = 3; field <= 15 && fields >> f; ++field) {
        if (field == 14)
            utime = std::stoull(f);
        if (field == 15)
            stime = std::stoull(f);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

bool Logged(const fs::path& log, const std::string& line)
{
    std::ifstream in(log);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text.find(line) != std::string::npos;
}

void BM_HubIdleCpuWithoutVsync(benchmark::State& state)
{
    const fs::path bin = fs::canonical("/proc/self/exe").parent_path();
    const fs::path dir = fs::temp_directory_path() / ("runedeep-hub-idle-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "profile");
    // The hub tour's ten steps, then nothing for long enough to measure.
    std::ofstream script(dir / "script.txt");
    script << "0 wait-scene Hub\n";
    long frame = 10;
    for (int i = 0; i < 10; ++i, frame += 20)
        script << frame << " wait TutorialCanvas/Panel/Next\n"
               << frame + 10 << " tap TutorialCanvas/Panel/Next\n";
    script << frame + 60 * 60 << " quit\n";
    script.close();
    const std::string game = (bin / "runedeep").string(), profile = (dir / "profile").string(),
                      input = (dir / "script.txt").string();
    std::vector<std::string> args { game, "--profile-dir", profile, "--seed", "7", "--input", input, "--set",
        "vsync=false" };
    if (const char* extra = std::getenv("RUNEDEEP_BENCH_SET")) {
        std::istringstream words(extra);
        for (std::string kv; words >> kv;) {
            args.push_back("--set");
            args.push_back(kv);
        }
    }
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, game.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        state.SkipWithError(("cannot start " + game).c_str());
        return;
    }
    using Clock = std::chrono::steady_clock;
    const auto giveUp = Clock::now() + std::chrono::seconds(120);
    while (!Logged(dir / "profile" / "runedeep.log", "the hub tour is over") && Clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    double share = -1;
    for (auto _ : state) {
        std::this_thread::sleep_for(std::chrono::duration<double>(kIdleFirst));
        const auto start = Clock::now();
        const double before = CpuSeconds(pid);
        std::this_thread::sleep_for(std::chrono::duration<double>(kMeasured));
        const double after = CpuSeconds(pid);
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(wall);
        if (before >= 0 && after >= 0)
            share = (after - before) / wall;
    }
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    fs::remove_all(dir);
    if (share < 0) {
        state.SkipWithError("the game did not reach an idle hub");
        return;
    }
    state.counters["cpu_share"] = share;
    state.counters["budget_ratio"] = share / kBudget;
}
BENCHMARK(BM_HubIdleCpuWithoutVsync)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
}

int main(int argc, char** argv)
{
    return RunBenchmarksUnderXvfb(argc, argv);
}
