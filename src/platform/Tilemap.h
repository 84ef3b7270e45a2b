#pragma once

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Rendering.h"

#include <cstdint>
#include <memory>
#include <vector>

// A rectangle of cells drawn as one object: each cell shows one picture of a palette, or
// nothing. A room's floor is one of these instead of one object per floor cell, so that
// building a stage makes a handful of objects where it made thousands.
//
// The object's position is the centre of cell (0, 0); cell (x, y) lies cellSize × (x, y) to the
// right of and above it. The position's z is the depth of every cell (the floor layer), as a
// sprite's is. Rotation and scale of the object are not applied: cells always face the camera
// upright.
class Tilemap : public Component {
public:
    // What a cell holds when it shows nothing.
    static constexpr uint16_t kEmpty = 0xFFFF;

    // The pictures the cells show, by index. Shared: every room built from one template keeps
    // the same list.
    std::shared_ptr<const std::vector<Sprite>> palette;
    // World units from one cell's centre to the next.
    float cellSize { 1 };
    // World size of one cell's picture.
    Vector2 tileSize { 1, 1 };
    Color color {};

    // Makes the grid width × height cells, all empty. Negative sides count as zero.
    void Resize(int width, int height);
    int width() const { return gridWidth; }
    int height() const { return gridHeight; }

    // Puts a palette index into a cell; false (and nothing changed) outside the grid or for an
    // index the palette does not have.
    bool SetTile(int x, int y, int index);
    // The palette index of a cell, or -1 for an empty cell or one outside the grid.
    int GetTile(int x, int y) const;
    // The picture a cell shows; null for an empty cell or one outside the grid.
    const Sprite* TileSprite(int x, int y) const;
    // Cells that show something.
    int CountTiles() const;

    // World centre of a cell.
    Vector2 CellCentre(int x, int y) const;
    // The cells whose pictures reach into a world rectangle, clipped to the grid: x in
    // [x0, x1), y in [y0, y1). False when none do.
    bool CellsIn(const Rect& world, int& x0, int& y0, int& x1, int& y1) const;

private:
    int gridWidth { 0 };
    int gridHeight { 0 };
    std::vector<uint16_t> cells;
};
