// Frame time of a battle stage with 48 enemies on screen in the browser: the game's tick plus
// drawing through SDL's WebGL backend, on the browser's animation frame. Two figures per frame:
// the frame's own work in WebAssembly, and the time from one animation frame to the next, which
// also holds what the browser does with the drawing (with the frame-rate cap off, see
// run-bench.mjs). After the measured frames the page's console gets one line:
//   bench: frames=N enemies=N work_median=MS work_p99=MS frame_median=MS frame_p99=MS
#include "../BattleCrowd.h"
#include "content/InstallContent.h"
#include "content/battle/BattleContent.h"
#include "core/Tutorial.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Platform.h"
#include "platform/Prefabs.h"
#include "platform/Preferences.h"
#include "platform/ProcessState.h"
#include "platform/Rendering.h"
#include "platform/SceneManager.h"
#include "platform/World.h"
#include "platform/sdl/SdlBackend.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

extern "C" void runedeep_bench_report(const char* text);

namespace {
constexpr int kEnemies = 48;
constexpr float kStep = 1.f / 60.f;
constexpr int kWarmup = 60;
constexpr int kFrames = 600;

struct Bench {
    SdlBackend backend;
    std::vector<double> work;
    std::vector<double> intervals;
    double last { 0 };
    int frame { 0 };
    int fewestOnScreen { kEnemies };
};
Bench* bench = nullptr;

double At(std::vector<double> v, double share)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0
                     : v[std::min(v.size() - 1, static_cast<size_t>(static_cast<double>(v.size()) * share))];
}

double Mean(const std::vector<double>& v)
{
    double sum = 0;
    for (double x : v)
        sum += x;
    return v.empty() ? 0 : sum / static_cast<double>(v.size());
}

void Step()
{
    Bench& b = *bench;
    const double start = emscripten_get_now();
    b.backend.PumpEvents();
    World::Get().Tick(kStep);
    b.backend.Render();
    b.backend.Present();
    Input::EndFrame();
    const double end = emscripten_get_now();
    if (b.frame >= kWarmup) {
        b.work.push_back(end - start);
        b.intervals.push_back(start - b.last);
        b.fewestOnScreen = std::min(b.fewestOnScreen, BattleCrowd::EnemiesOnScreen());
    }
    b.last = start;
    if (++b.frame < kWarmup + kFrames)
        return;
    emscripten_cancel_main_loop();
    // The frames over the budget, by their number, say whether slow frames come together.
    std::string late;
    for (size_t i = 0; i < b.work.size(); ++i)
        if (b.work[i] > 1000.0 / 60.0 && late.size() < 200)
            late += (late.empty() ? "" : ",") + std::to_string(i) + ":"
                + std::to_string(static_cast<int>(b.work[i]));
    char line[512];
    std::snprintf(line, sizeof line,
        "bench: frames=%zu enemies=%d work_median=%.3f work_p99=%.3f frame_median=%.3f frame_p99=%.3f "
        "frame_mean=%.3f "
        "late=%s",
        b.work.size(), b.fewestOnScreen, At(b.work, 0.5), At(b.work, 0.99), At(b.intervals, 0.5),
        At(b.intervals, 0.99), Mean(b.intervals), late.empty() ? "none" : late.c_str());
    runedeep_bench_report(line);
}
}

int main()
{
    Platform::UseMemoryServices();
    Platform::SetPreferences(std::make_shared<MemoryPreferences>());
    ProcessState::Restart();
    InstallContent();
    bench = new Bench();
    SdlBackend::Options options;
    options.vsync = false;
    if (!bench->backend.Open(options)) {
        runedeep_bench_report(("bench: FAIL no canvas: " + bench->backend.Error()).c_str());
        return 1;
    }
    // Not the guided first stage, whose enemies fall by themselves.
    Tutorial::isOverTutBattle = true;
    SceneManager::LoadSceneImmediate("SampleScene");
    World::Get().Run(30, kStep);
    Camera* cam = Camera::main();
    if (!GameObject::FindWithTag("Player") || !cam) {
        runedeep_bench_report("bench: FAIL the battle scene has no player or camera");
        return 1;
    }
    BattleCrowd::Spawn(kEnemies);
    bench->last = emscripten_get_now();
    emscripten_set_main_loop(Step, 0, 1);
    return 0;
}
