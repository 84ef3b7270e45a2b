// Frame time of a battle stage with 48 enemies on screen, drawn through the SDL backend with the
// vertical sync off: one frame is the game's tick plus drawing and presenting. The median and
// the 99th percentile are reported as ratios to an 8 ms frame budget, for the batched atlas
// path (batched:1) and beside it the former one-texture-per-picture path (batched:0), with the
// draw calls of a frame. Without a display the program starts itself again inside xvfb-run.
#include "../BattleCrowd.h"
#include "content/InstallContent.h"
#include "content/battle/BattleContent.h"
#include "core/Tutorial.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Platform.h"
#include "platform/Prefabs.h"
#include "platform/Preferences.h"
#include "platform/ProcessState.h"
#include "platform/Rendering.h"
#include "platform/SceneManager.h"
#include "platform/World.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/sdl/SdlRenderer.h"

#include "UnderXvfb.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
constexpr double kFrameBudget = 0.008;
constexpr int kEnemies = 48;
constexpr float kStep = 1.f / 60.f;

void BM_BattleFrameWith48Enemies(benchmark::State& state)
{
    Platform::UseMemoryServices();
    Platform::SetPreferences(std::make_shared<MemoryPreferences>());
    ProcessState::Restart();
    InstallContent();
    SdlBackend backend;
    SdlBackend::Options options;
    options.vsync = false;
    options.batched = state.range(0) != 0;
    if (!backend.Open(options)) {
        state.SkipWithError(("no window: " + backend.Error()).c_str());
        return;
    }
    // Not the guided first stage, whose enemies fall by themselves.
    Tutorial::isOverTutBattle = true;
    SceneManager::LoadSceneImmediate("SampleScene");
    World::Get().Run(30, kStep);
    GameObject* player = GameObject::FindWithTag("Player");
    Camera* cam = Camera::main();
    if (!player || !cam) {
        state.SkipWithError("the battle scene has no player or camera");
        return;
    }
    BattleCrowd::Spawn(kEnemies);
    for (int i = 0; i < 30; ++i) {
        World::Get().Tick(kStep);
        backend.Render();
        backend.Present();
    }
    std::vector<double> frames;
    int onScreen = kEnemies;
    int drawCalls = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        backend.PumpEvents();
        World::Get().Tick(kStep);
        backend.Render();
        backend.Present();
        Input::EndFrame();
        frames.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        onScreen = std::min(onScreen, BattleCrowd::EnemiesOnScreen());
        drawCalls = std::max(drawCalls, backend.Renderer().LastFrame().drawCalls);
    }
    std::sort(frames.begin(), frames.end());
    if (frames.empty())
        return;
    const double median = frames[frames.size() / 2];
    const double p99 = frames[std::min(frames.size() - 1, frames.size() * 99 / 100)];
    state.counters["median_ratio"] = median / kFrameBudget;
    state.counters["p99_ratio"] = p99 / kFrameBudget;
    // The fewest enemies seen on screen in any measured frame.
    state.counters["enemies_on_screen"] = onScreen;
    // The most draw calls (texture switches) of any measured frame.
    state.counters["draw_calls"] = drawCalls;
    state.counters["quads"] = backend.Renderer().LastFrame().quads;
}
BENCHMARK(BM_BattleFrameWith48Enemies)
    ->ArgName("batched")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(600)
    ->Unit(benchmark::kMillisecond);
}

int main(int argc, char** argv)
{
    return RunBenchmarksUnderXvfb(argc, argv);
}
