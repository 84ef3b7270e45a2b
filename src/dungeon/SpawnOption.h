#pragma once

#include "platform/Prefabs.h"

// One kind of object the builder scatters over the spawn slots.
class SpawnOption {
public:
    // Bounds of the count draw; the upper bound is never reached.
    int minSpawnCount { 0 };
    int maxSpawnCount { 0 };
    bool spawnByWall { false };
    // Ignored when spawnByWall is set or a room is given.
    bool spawmInTheMiddle { false };
    bool spawnRotated { false };
    float heightFix { 0 };
    // The template created on each chosen slot.
    PrefabRef gameObject;
    // 0 for any room, otherwise the room_id of the only room whose slots may be used. A value
    // above the builder's room count is turned into 0 the first time the option is served.
    int spawnRoom { 0 };
};
