#pragma once

#include "dungeon/Room.h"

#include <memory>
#include <string>

// One spawn slot: a cell on which the builder may put an object. The list of them belongs to
// one build and is thrown away after it.
class SpawnList {
public:
    int x { 0 };
    int y { 0 };
    bool byWall { false };
    std::string wallLocation;
    // The cell one up and one right of the room centre: the centre itself must stay free for
    // the start marker and the portal.
    bool inTheMiddle { false };
    // Door cells and the floor just inside them: never given to a spawn option.
    bool byCorridor { false };
    // Door direction for a door slot, 0 for every other slot.
    int asDoor { 0 };
    // Owning room; none for door slots.
    std::shared_ptr<Room> room;
    bool spawnedObject { false };
};
