#pragma once

#include "items/InventoryEnum.h"

#include "platform/Math.h"

#include <string>
#include <vector>

class GameObject;
class InventoryCells;
class InventoryIcon;

// The cells of one grid (the bag's or the trade grid's) and the rules both grids share: the
// first-fit placement search, occupying and freeing cells, and where an icon stands.
class InventoryGrid {
public:
    static constexpr float CellSize = 100;

    int width { 7 };
    int height { 5 };
    // Row-major: row 0 first, each row left to right.
    std::vector<InventoryCells*> cells;

    // Makes width x height cell widgets under a parent (the grid area), centred on it.
    void Build(GameObject* area, bool isInventory);

    InventoryCells* At(int column, int row) const;
    // The first position, row by row and each row from column 0, at which every cell of the
    // shape is free; the cells in the order of the shape table, or none.
    std::vector<InventoryCells*> Search(InventoryEnum shape) const;
    // The cells a shape covers when its icon stands at a local position of the grid area, if
    // they all exist.
    std::vector<InventoryCells*> CellsAt(InventoryEnum shape, Vector2 local) const;
    void FreeAll();

    // The local position of a cell in the grid area.
    Vector2 CellPosition(int column, int row) const;
    // An icon stands at the midpoint between the first and the last of its cells.
    static Vector2 Midpoint(const std::vector<InventoryCells*>& target);
    // The cell whose rectangle holds a canvas point, among this grid's cells.
    InventoryCells* CellAtCanvasPoint(Vector2 canvasPoint) const;
};
