#pragma once

#include "platform/Math.h"

class CombatUnit;

// Aim assist (the setting aim_assist, on by default): an attack or a skill pressed while no
// direction is held turns the hero to the nearest living enemy within that attack's reach before
// it starts; with a direction held the facing stays the player's. Attacks that do not go one way
// (the aura, the sprint, the shield, the fury) are not aimed. The hits follow their own rules as
// before: only the facing changes.
class AimAssist {
public:
    // The reach of a skill for a class in world units, from the hero's centre; 0 when the skill
    // is not aimed.
    static float Reach(int skill, bool archer);
    // The facing (one of the four directions) that looks from one point at another.
    static Vector2 FacingTowards(Vector2 from, Vector2 to);
    // Turns the hero for an attack about to start, when the setting and the input allow.
    static void Aim(CombatUnit& hero, int skill);
    // Whether the player holds a direction (the joystick or the keys).
    static bool Steering();
};
