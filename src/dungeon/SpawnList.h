#pragma once

#include "dungeon/Room.h"

#include <string_view>

// One spawn slot: a cell on which the builder may put an object. The list of them belongs to
// one build and is thrown away after it.
class SpawnList {
public:
    int x { 0 };
    int y { 0 };
    bool byWall { false };
    // The floor cell's edgeLocation.
    std::string_view wallLocation;
    // The cell one up and one right of the room centre: the centre itself must stay free for
    // the start marker and the portal.
    bool inTheMiddle { false };
    // Door cells and the floor just inside them: never given to a spawn option.
    bool byCorridor { false };
    // Door direction for a door slot, 0 for every other slot.
    int asDoor { 0 };
    // The cell's room (one of Dungeon::rooms); none for door slots.
    Room* room { nullptr };
    bool spawnedObject { false };
};
