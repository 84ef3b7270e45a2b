/*
 * Keeps fixed tables of the bag shapes and turns a shape value into its geometry or name, and text
 * back into a value. The value is the index into both tables, so both have to follow the order of
 * the enum.
 */
#include "items/InventoryEnum.h"

#include <array>

namespace {
InventoryShape Make(int w, int h)
{
    InventoryShape s;
    s.width = w;
    s.height = h;
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c)
            s.cells.emplace_back(c, r);
    return s;
}

const std::array<InventoryShape, InventoryShape::Count>& Shapes()
{
    // Entry 4 is size1x2, for example: Make(1, 2) lists the cells (0, 0) and (0, 1), one below the
    // other.
    static const std::array<InventoryShape, InventoryShape::Count> shapes {
        Make(1, 1), Make(2, 1), Make(2, 2), Make(1, 3), Make(1, 2), Make(3, 1), Make(3, 2), Make(2, 3),
    };
    return shapes;
}

const std::array<const char*, InventoryShape::Count> kNames { "size1x1", "size2x1", "size2x2", "size1x3", "size1x2",
    "size3x1", "size3x2", "size2x3" };
}

const InventoryShape& InventoryShape::Of(InventoryEnum shape)
{
    const int v = static_cast<int>(shape);
    // An unknown value falls back to the 1x1 shape, so the index stays in range.
    return Shapes()[static_cast<size_t>(Valid(v) ? v : 0)];
}

const char* InventoryShape::Name(InventoryEnum shape)
{
    const int v = static_cast<int>(shape);
    return Valid(v) ? kNames[static_cast<size_t>(v)] : "size1x1";
}

std::optional<InventoryEnum> InventoryShape::Parse(const std::string& text)
{
    for (size_t i = 0; i < kNames.size(); ++i) {
        if (text == kNames[i])
            return static_cast<InventoryEnum>(i);
    }
    // "7" gives size2x3, while "8" and "07" give nothing.
    if (text.size() == 1 && text[0] >= '0' && text[0] < '0' + Count)
        return static_cast<InventoryEnum>(text[0] - '0');
    return std::nullopt;
}
