/*
 * Tests for an empty list before drawing an index, since none would be valid; callers must check
 * the result with empty().
 */
#include "dungeon/GoblinChoose.h"

#include "platform/Log.h"
#include "platform/Random.h"

PrefabRef GoblinChoose::ChooseCurGoblin() const
{
    if (goblinPrefab.empty()) {
        Log::Error("GoblinChoose: no enemy kinds to choose from");
        return {};
    }
    return goblinPrefab[Random::Range(0, static_cast<int>(goblinPrefab.size()))];
}
