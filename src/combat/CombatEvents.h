#pragma once

#include "platform/Math.h"

class CombatUnit;

// What the combat units tell the folders above them through core/Events.h.

// A unit's death clip has reached its pre-death moment (the player's as well as an enemy's):
// the quests count a kill.
struct UnitDying {
    CombatUnit& unit;
};

// An enemy died at a place; outside the arena its loot is rolled there.
struct EnemyDied {
    CombatUnit& unit;
    Vector3 at;
};
