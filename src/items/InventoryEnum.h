#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

// Bag cell shapes, W columns x H rows.
enum class InventoryEnum : int {
    size1x1 = 0,
    size2x1 = 1,
    size2x2 = 2,
    size1x3 = 3,
    size1x2 = 4,
    size3x1 = 5,
    size3x2 = 6,
    size2x3 = 7,
};

// The geometry of a shape: its size and the covered cells as (column, row) offsets, in the
// order in which a placement lists them (row by row, each row left to right).
struct InventoryShape {
    int width { 1 };
    int height { 1 };
    std::vector<std::pair<int, int>> cells;

    static constexpr int Count = 8;
    static const InventoryShape& Of(InventoryEnum shape);
    static const char* Name(InventoryEnum shape);
    // "size2x3" or the decimal value; nothing for anything else.
    static std::optional<InventoryEnum> Parse(const std::string& text);
    static bool Valid(int value) { return value >= 0 && value < Count; }
};
