/*
 * Stores a grid of palette indices row by row and works out which cells a world rectangle reaches.
 * A grid starts without cells, so Resize comes before SetTile, and a later Resize clears what was
 * set. Sprites are looked up in the palette at each call, so a replaced palette changes what the
 * cells show.
 */
#include "platform/Tilemap.h"

#include "platform/Transform.h"

#include <algorithm>
#include <cmath>

void Tilemap::Resize(int width, int height)
{
    gridWidth = std::max(0, width);
    gridHeight = std::max(0, height);
    cells.assign(static_cast<size_t>(gridWidth) * static_cast<size_t>(gridHeight), kEmpty);
}

bool Tilemap::SetTile(int x, int y, int index)
{
    if (x < 0 || y < 0 || x >= gridWidth || y >= gridHeight)
        return false;
    // The value 65535 marks an empty cell, so 65534 is the highest index a cell can hold, however
    // long the palette is.
    if (index < 0 || !palette || static_cast<size_t>(index) >= palette->size() || index >= kEmpty)
        return false;
    cells[static_cast<size_t>(y) * static_cast<size_t>(gridWidth) + static_cast<size_t>(x)]
        = static_cast<uint16_t>(index);
    return true;
}

int Tilemap::GetTile(int x, int y) const
{
    if (x < 0 || y < 0 || x >= gridWidth || y >= gridHeight)
        return -1;
    const uint16_t c
        = cells[static_cast<size_t>(y) * static_cast<size_t>(gridWidth) + static_cast<size_t>(x)];
    return c == kEmpty ? -1 : c;
}

const Sprite* Tilemap::TileSprite(int x, int y) const
{
    const int index = GetTile(x, y);
    // The palette may have been swapped for a shorter one since the cell was set.
    if (index < 0 || !palette || static_cast<size_t>(index) >= palette->size())
        return nullptr;
    return &(*palette)[static_cast<size_t>(index)];
}

int Tilemap::CountTiles() const
{
    return static_cast<int>(
        std::count_if(cells.begin(), cells.end(), [](uint16_t c) { return c != kEmpty; }));
}

Vector2 Tilemap::CellCentre(int x, int y) const
{
    const Vector3 origin = transform().position();
    return { origin.x + cellSize * static_cast<float>(x), origin.y + cellSize * static_cast<float>(y) };
}

bool Tilemap::CellsIn(const Rect& world, int& x0, int& y0, int& x1, int& y1) const
{
    // A cell size of zero or less would spoil the divisions below. The four outputs are not
    // written on this path.
    if (gridWidth == 0 || gridHeight == 0 || cellSize <= 0)
        return false;
    const Vector3 origin = transform().position();
    // A cell's picture reaches half its size from the cell's centre.
    const float hw = std::fabs(tileSize.x) / 2, hh = std::fabs(tileSize.y) / 2;
    // Clamped as floats first: a far or huge rectangle must not overflow the cast to int.
    auto cell = [&](float v, int side) {
        // Clamp lets NaN through, and casting it to int is undefined. As an upper bound, -1 leaves
        // the range empty.
        if (std::isnan(v))
            return -1;
        // The limit of side + 1 keeps a start beyond the grid above the clipped end, so the range
        // stays empty.
        return static_cast<int>(std::clamp(v, -1.f, static_cast<float>(side) + 1.f));
    };
    // With cell and picture size 1 and the origin at 0, a rectangle from x 2 to 4 gives ceil(1.5)
    // = 2 and floor(4.5) + 1 = 5, so cells 2, 3 and 4. A picture that only touches the rectangle's
    // edge counts too.
    x0 = std::max(0, cell(std::ceil((world.x - origin.x - hw) / cellSize), gridWidth));
    y0 = std::max(0, cell(std::ceil((world.y - origin.y - hh) / cellSize), gridHeight));
    x1 = std::min(
        gridWidth, cell(std::floor((world.x + world.width - origin.x + hw) / cellSize) + 1, gridWidth));
    y1 = std::min(
        gridHeight, cell(std::floor((world.y + world.height - origin.y + hh) / cellSize) + 1, gridHeight));
    return x0 < x1 && y0 < y1;
}
