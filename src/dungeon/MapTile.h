#pragma once

#include "dungeon/Room.h"

#include <string_view>

// One entry of the layout's tile list. The list, not a grid, is the layout: two entries may
// share a cell, and the order of the entries is the order in which the builder creates them.
class MapTile {
public:
    // Tile codes. The corridor wall codes carry a prefix on the room wall code of the same side
    // so that the builder's rotation by code turns both the same quarter.
    static constexpr int kFloor = 1;
    static constexpr int kCorridorFloor = 3;
    static constexpr int kCornerLowerLeft = 4;
    static constexpr int kCornerUpperLeft = 5;
    static constexpr int kCornerUpperRight = 6;
    static constexpr int kCornerLowerRight = 7;
    static constexpr int kWallTop = 8;
    static constexpr int kWallRight = 9;
    static constexpr int kWallBottom = 10;
    static constexpr int kWallLeft = 11;
    static constexpr int kCorridorWallTop = 108;
    static constexpr int kCorridorWallRight = 109;
    static constexpr int kCorridorWallBottom = 1010;
    static constexpr int kCorridorWallLeft = 1011;

    // Directions of the corridor walk, stored on door tiles.
    static constexpr int kMoveDown = 1;
    static constexpr int kMoveLeft = 2;
    static constexpr int kMoveUp = 3;
    static constexpr int kMoveRight = 4;

    int x { 0 };
    int y { 0 };
    int type { 0 };
    // The room (one of Dungeon::rooms, which outlive the list) of room floors, corners and room
    // walls; none for everything a corridor adds. A plain pointer: the list is thousands of
    // entries made and copied in one go.
    Room* room { nullptr };
    bool isEdge { false };
    // "n", "s", "e" or "w" for a floor cell on the room's border, empty elsewhere.
    std::string_view edgeLocation;
    bool isDoor { false };
    int doorDirection { 0 };
    // A floor cell just inside a door: objects placed there would block the doorway.
    bool byCorridor { false };

    // Room floor tiles built so far in the current build; the builder resets it, numbers each
    // floor object with it and reads the total when the floor objects start.
    static inline int numFloor { 0 };

    bool isWall() const { return type >= kWallTop && type <= kWallLeft; }
    bool isCorner() const { return type >= kCornerLowerLeft && type <= kCornerLowerRight; }
    bool isCorridorWall() const
    {
        return type == kCorridorWallTop || type == kCorridorWallRight || type == kCorridorWallBottom
            || type == kCorridorWallLeft;
    }
};
