/*
 * Runs an endless coroutine that clears and regenerates the referenced builder's dungeon, waits
 * kPeriod and looks the builder up again before each pass, so losing the builder ends the loop
 * with a logged error.
 */
#include "dungeon/DungeonRebuilder.h"

#include "dungeon/DungeonBuilder.h"
#include "platform/GameObject.h"
#include "platform/Log.h"

void DungeonRebuilder::Start()
{
    StartRoutine(Rebuild());
}

Routine DungeonRebuilder::Rebuild()
{
    for (;;) {
        DungeonBuilder* builder = dungeonBuilder ? dungeonBuilder->GetComponent<DungeonBuilder>() : nullptr;
        if (!builder) {
            Log::Error("DungeonRebuilder: '{}' has no DungeonBuilder to rebuild", gameObject()->name);
            co_return;
        }
        builder->ClearOldDungeon(false);
        builder->Generate();
        co_await Seconds { kPeriod };
    }
}
