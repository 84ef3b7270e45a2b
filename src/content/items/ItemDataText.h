#pragma once

#include <string_view>

// The text of data/items/catalogue.json and data/items/registry.json, built into the game
// (ItemDataText.cpp is written by scripts/embed-data).
class ItemDataText {
public:
    static std::string_view Catalogue();
    static std::string_view Registry();
};
