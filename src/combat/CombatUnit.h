#pragma once

#include "Component.h"
#include "Math.h"

// The combat unit shared by the player and every enemy. The statics here are shared by all units.
class CombatUnit : public Component {
public:
    // Truce time left in seconds: enemies do not attack while it is above 0. Set to 2 whenever a
    // battle starts or the player respawns.
    static float notBattleTimer;
    // Where the player died: the respawn point.
    static Vector3 deathCoord;
    // The arena player has just respawned (full health on revival).
    static bool afterResp;

    // The stage boss, marked by the stage population on the unit placed in the goal room.
    bool isBoss { false };
    // An enemy released from a broken barrel: it is not on the stage's enemy list.
    bool isSpawn { false };
};
