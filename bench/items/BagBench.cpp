// The bag under a stream of pickups and uses: 1,000 units added and 1,000 taken across 30 items
// in a 7 x 5 bag, with the bag's record saved after each change, against a budget of 20 ms.
#include "../Budget.h"

#include "items/Inventory.h"
#include "items/InventoryComponent.h"

#include "platform/GameObject.h"
#include "platform/Platform.h"
#include "platform/Prefabs.h"
#include "platform/ProcessState.h"
#include "platform/World.h"

#include <string>

namespace {
constexpr int Items = 30;
constexpr int Units = 1000;

void BM_BagAddUseSave(benchmark::State& state)
{
    Platform::UseMemoryServices();
    ProcessState::Restart();
    for (int i = 0; i < Items; ++i) {
        const std::string id = "Bench" + std::to_string(i);
        Prefabs::Register("Prefab/" + id, [id](GameObject& root) {
            auto* t = root.AddComponent<InventoryComponent>();
            t->item = id;
            t->limit = Units;
        });
    }
    GameObject* holder = GameObject::Create("Bag");
    holder->AddComponent<Inventory>();
    std::vector<std::string> keys;
    for (int i = 0; i < Items; ++i)
        keys.push_back("Bench" + std::to_string(i));

    BudgetTimer timer(0.020);
    for (auto _ : state) {
        for (int n = 0; n < Units; ++n)
            Inventory::AddItem(keys[static_cast<size_t>(n % Items)], 1);
        for (int n = 0; n < Units; ++n)
            Inventory::UseItem(keys[static_cast<size_t>(n % Items)], 1);
        // Removed icons leave the world at the end of the frame.
        World::Get().Tick(0.f);
    }
    timer.Report(state);
    if (!Inventory::pIcon.empty())
        state.SkipWithError("the bag is not empty after using every unit");
    ProcessState::Restart();
}
}

BENCHMARK(BM_BagAddUseSave)->Unit(benchmark::kMillisecond);
