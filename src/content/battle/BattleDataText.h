#pragma once

#include <string_view>

// The text of data/battle.json, built into the game (BattleDataText.cpp is written by
// scripts/embed-data).
class BattleDataText {
public:
    static std::string_view Battle();
};
