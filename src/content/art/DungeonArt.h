#pragma once

// The dungeon's objects that read as what they are: barrels (whole and breaking), the chest,
// crystals, coins, banners, bones and cracks, under the names the dungeon's templates ask for.
class DungeonArt {
public:
    static void RegisterPainters();
};
