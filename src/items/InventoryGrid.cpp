/*
 * Lays out a grid of cells centred on its area and answers where a shape fits and which cells an
 * icon or a point lies on. Rows count downwards while y grows upwards, so row 0 has the highest y.
 * Search and CellsAt only report cells; occupying them is left to the caller.
 */
#include "items/InventoryGrid.h"

#include "items/InventoryCells.h"

#include "platform/GameObject.h"
#include "platform/UI.h"

#include <cmath>

void InventoryGrid::Build(GameObject* area, bool isInventory)
{
    cells.clear();
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) {
            GameObject* o = GameObject::Create("Cell" + std::to_string(r * width + c), area);
            auto* rect = o->AddComponent<RectTransform>();
            rect->anchoredPosition = CellPosition(c, r);
            // Four units less than the spacing of the cells, which leaves a gap between
            // neighbours.
            rect->sizeDelta = { CellSize - 4, CellSize - 4 };
            auto* image = o->AddComponent<Image>();
            image->sprite = Sprite { "items/ui/cell" };
            image->color = Color { 1, 1, 1, 0.6f };
            auto* cell = o->AddComponent<InventoryCells>();
            cell->rectTransform = rect;
            cell->image = image;
            cell->isInventory = isInventory;
            cell->column = c;
            cell->row = r;
            // At relies on this row-by-row order: in a grid 7 wide, column 2 of row 1 is index 1 *
            // 7 + 2 = 9.
            cells.push_back(cell);
        }
    }
}

InventoryCells* InventoryGrid::At(int column, int row) const
{
    if (column < 0 || row < 0 || column >= width || row >= height)
        return nullptr;
    const size_t i = static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(column);
    // The list can be shorter than width * height, for instance before Build has run.
    return i < cells.size() ? cells[i] : nullptr;
}

std::vector<InventoryCells*> InventoryGrid::Search(InventoryEnum shape) const
{
    const InventoryShape& s = InventoryShape::Of(shape);
    // The loop bounds keep the whole shape inside: a 2x3 shape in a 7x5 grid is tried at columns 0
    // to 5 and rows 0 to 2. A shape larger than the grid is not tried at all and gives an empty
    // result.
    for (int r = 0; r + s.height <= height; ++r) {
        for (int c = 0; c + s.width <= width; ++c) {
            std::vector<InventoryCells*> found;
            for (auto [dc, dr] : s.cells) {
                InventoryCells* cell = At(c + dc, r + dr);
                if (!cell || cell->isLocked)
                    break;
                found.push_back(cell);
            }
            // A locked cell ends the inner loop early and leaves the list short, so a full list
            // means that the shape fits.
            if (found.size() == s.cells.size())
                return found;
        }
    }
    return {};
}

std::vector<InventoryCells*> InventoryGrid::CellsAt(InventoryEnum shape, Vector2 local) const
{
    const InventoryShape& s = InventoryShape::Of(shape);
    // The icon's centre is the midpoint of its first and last cells, so its first cell lies
    // half the shape's extent up and to the left of it.
    const Vector2 first { local.x - (s.width - 1) * CellSize / 2, local.y + (s.height - 1) * CellSize / 2 };
    // A 2x1 icon over columns 0 and 1 has its centre half a cell right of column 0; with that half
    // taken off above, fc comes to 0.
    const Vector2 origin = CellPosition(0, 0);
    const float fc = (first.x - origin.x) / CellSize;
    const float fr = (origin.y - first.y) / CellSize;
    const int c0 = static_cast<int>(std::lround(fc));
    const int r0 = static_cast<int>(std::lround(fr));
    // An icon more than a hundredth of a cell off the grid covers no definite cells and gets an
    // empty list rather than the nearest ones.
    if (std::fabs(fc - c0) > 0.01f || std::fabs(fr - r0) > 0.01f)
        return {};
    std::vector<InventoryCells*> out;
    for (auto [dc, dr] : s.cells) {
        InventoryCells* cell = At(c0 + dc, r0 + dr);
        // One cell outside the grid voids the whole answer. Locked cells are returned like free
        // ones.
        if (!cell)
            return {};
        out.push_back(cell);
    }
    return out;
}

void InventoryGrid::FreeAll()
{
    for (InventoryCells* c : cells)
        c->Free();
}

Vector2 InventoryGrid::CellPosition(int column, int row) const
{
    // With 7 columns, column 0 lies at -3 cell sizes and column 3 at 0. Halving as a float matters
    // for even counts, where the centre falls between two cells.
    return { (static_cast<float>(column) - static_cast<float>(width - 1) / 2) * CellSize,
        (static_cast<float>(height - 1) / 2 - static_cast<float>(row)) * CellSize };
}

// Needs the cells in shape order, where the first and last are opposite corners. An empty list
// gives (0, 0), which is also the centre of the grid.
Vector2 InventoryGrid::Midpoint(const std::vector<InventoryCells*>& target)
{
    if (target.empty())
        return {};
    const Vector2 a = target.front()->rectTransform->anchoredPosition;
    const Vector2 b = target.back()->rectTransform->anchoredPosition;
    return { (a.x + b.x) / 2, (a.y + b.y) / 2 };
}

InventoryCells* InventoryGrid::CellAtCanvasPoint(Vector2 canvasPoint) const
{
    for (InventoryCells* c : cells) {
        // Cells of a hidden grid are passed over, so a closed screen is not hit.
        if (c->rectTransform && c->gameObject()->activeInHierarchy() && c->rectTransform->CanvasRect().Contains(canvasPoint))
            return c;
    }
    return nullptr;
}
