// One frame of the world with a dungeon's worth of scenery: 5,000 idle objects and 2,000
// static wall colliders. Budget: 1 ms per World::Tick; the "budget_ratio" counter is the
// measured time over the budget (below 1 is within it).
#include "platform/GameObject.h"
#include "platform/Physics2D.h"
#include "platform/ProcessState.h"
#include "platform/World.h"

#include "../Budget.h"

#include <benchmark/benchmark.h>

namespace {
class Idle : public Component {
public:
    void Update() override { benchmark::DoNotOptimize(this); }
};

void BM_WorldTickIdleScene(benchmark::State& state)
{
    ProcessState::Restart();
    for (int i = 0; i < 5000; ++i)
        GameObject::Create("idle")->AddComponent<Idle>();
    for (int i = 0; i < 2000; ++i) {
        GameObject* wall = GameObject::Create("wall");
        wall->transform().SetPosition(Vector3 { static_cast<float>(i % 50), static_cast<float>(i / 50) });
        wall->AddComponent<BoxCollider2D>();
    }
    // A hero walking among the walls keeps the trigger and push-out paths honest.
    GameObject* hero = GameObject::Create("hero");
    hero->transform().SetPosition(Vector3 { 25.5f, 20.5f });
    hero->AddComponent<Rigidbody2D>()->velocity = { 0.5f, 0.3f };
    hero->AddComponent<CircleCollider2D>()->radius = 0.3f;
    World::Get().Tick(1.f / 60.f);

    BudgetTimer timer(1e-3);
    for (auto _ : state)
        World::Get().Tick(1.f / 60.f);
    timer.Report(state);
    ProcessState::Restart();
}
BENCHMARK(BM_WorldTickIdleScene)->Unit(benchmark::kMicrosecond);
}
