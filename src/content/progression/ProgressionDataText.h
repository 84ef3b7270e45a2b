#pragma once

#include <string_view>

// The text of data/bosses.json, built into the game (ProgressionDataText.cpp is written by
// embed_progression_data.py).
class ProgressionDataText {
public:
    static std::string_view Bosses();
};
