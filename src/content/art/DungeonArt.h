#pragma once

#include "platform/Rendering.h"

#include <memory>
#include <string>
#include <vector>

// The dungeon's objects that read as what they are: barrels (whole and breaking), crystals,
// coins, banners, bones and cracks; the floor and wall tiles of every look and the chests
// (closed, open, final and the final opened) from data/art/dungeon; under the names the
// dungeon's templates ask for.
class DungeonArt {
public:
    // Pixels on each side of a floor or wall tile.
    static constexpr size_t TileSide = 16;

    static void RegisterPainters();
    // The looks a tile with this picture may take ("dungeon/stone/floor": its variants
    // "dungeon/stone/floor/0", "/1", ...), each as many times as its weight, so that a pick
    // spread evenly over the list lays the variants as often as the data says. A picture
    // without variants is its own only look. The same list for the same picture, every time.
    static std::shared_ptr<const std::vector<Sprite>> Looks(const std::string& sprite);
    // Every tile picture of every look and variant, and the chests'.
    static std::vector<std::string> SpriteNames();
    // What was wrong in data/art/dungeon (bad lines, letters without a colour), after painting
    // every picture once.
    static std::vector<std::string> Problems();
};
