#pragma once

#include <string>
#include <string_view>
#include <vector>

struct SurrogateVector2 {
    float x { 0 };
    float y { 0 };
};

// One bag icon as saved.
struct InventorySaveData {
    std::string Item;
    // The shape value (InventoryEnum).
    int Size { 0 };
    int Counter { 0 };
    // The icon's local position in the grid area.
    SurrogateVector2 Position;
};

// The bag's record under the store key "Inventory", members in this order.
struct InventoryDataState {
    std::vector<InventorySaveData> items;
    // Field[r * width + c] = item key of cell (c, r), "" when free.
    std::vector<std::string> Field;
    // Trade money in decimal.
    std::string Money;

    std::string ToJson() const;
    // Reads a record. A record is refused whole, with `error` naming the member, when it is not
    // an object, a member has the wrong kind, a shape is unknown, a counter is below 1 or above
    // maxCounter, or Money is not a decimal integer; `out` is then left as it was.
    static bool FromJson(std::string_view text, InventoryDataState& out, std::string& error, int maxCounter = 1000000);
};
