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

// A unit was struck: the amount it lost, or a dodge (nothing lost). The screen's feedback (a
// flash, a knock of the sprite, a shake of the camera for the hero) listens; the rules of the
// hit are already done.
struct UnitHit {
    CombatUnit& unit;
    float amount;
    bool dodged;
};

// The hero is about to start an attack or a skill (its cooldown allowed it). Whatever turns the
// hero towards a target (the aim assist) does it now, before the swing or the cast reads the
// facing.
struct AttackStarting {
    CombatUnit& hero;
    int skill;
};
