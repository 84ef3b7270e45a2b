#pragma once

#include <string_view>

// The texts of data/bosses.json and data/progression.json, built into the game
// (ProgressionDataText.cpp is written by scripts/embed-data).
class ProgressionDataText {
public:
    static std::string_view Bosses();
    static std::string_view Progression();
};
