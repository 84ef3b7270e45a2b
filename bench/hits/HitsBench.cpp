// The floating text's cost per frame in a busy fight: one Hits.AddHit and one end-of-frame pass
// over fifty showing texts. Reported as "budget_ratio", the time over its 50 µs budget.
#include "../Budget.h"

#include "content/InstallContent.h"
#include "content/hud/HitsPoolContent.h"
#include "core/Hits.h"
#include "core/HitsComponent.h"
#include "core/SpriteCollector.h"

#include "platform/GameObject.h"
#include "platform/Platform.h"
#include "platform/ProcessState.h"
#include "platform/Rendering.h"

#include <benchmark/benchmark.h>

namespace {
constexpr double Budget = 50e-6;
constexpr float Frame = 1.f / 60.f;

void HitsAddAndEndOfFrame(benchmark::State& state)
{
    Platform::UseMemoryServices();
    ProcessState::Restart();
    InstallContent();
    GameObject* cam = GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    cam->transform().SetPosition(Vector3 { 0, 0, -10 });
    cam->AddComponent<Camera>();
    auto* sprites = GameObject::Create("SpriteCollector")->AddComponent<SpriteCollector>();
    sprites->spritesForHits = { { "hud/icon/coin" } };
    HitsPoolContent::BuildPool();

    // Forty-nine long-lived texts; each iteration adds the fiftieth with no lifetime, so that the
    // pass both moves fifty texts and frees one, and the next iteration finds the pool as before.
    for (int i = 0; i < 49; ++i)
        Hits::AddHit({ static_cast<float>(i % 7), static_cast<float>(i / 7), 0 }, "-123", { 1, 0, 0, 1 }, 1e9f, i % 3 ? "" : "coin");
    int showing = 0;
    BudgetTimer timer(Budget);
    for (auto _ : state) {
        Hits::AddHit({ 1, 2, 0 }, "-45", { 1, 0, 0, 1 }, 0, "coin");
        Hits::EndOfFrame(Frame);
    }
    timer.Report(state);
    for (HitsComponent* h : Hits::Sample())
        showing += h->gameObject()->activeSelf() ? 1 : 0;
    if (showing != 49)
        state.SkipWithError("the pool did not return to 49 showing texts");
    ProcessState::Restart();
}
}

BENCHMARK(HitsAddAndEndOfFrame);
