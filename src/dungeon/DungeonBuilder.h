#pragma once

// Builds a playable dungeon from a generated layout.
class DungeonBuilder {
public:
    // The layout generator; declared in dungeon/Dungeon.h.
    class Dungeon;
};
