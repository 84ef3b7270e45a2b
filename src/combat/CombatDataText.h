#pragma once

#include <string_view>

// The texts of data/skills.json and data/enemylevels.json, built into the combat library
// (CombatDataText.cpp is written by scripts/embed-data).
class CombatDataText {
public:
    static std::string_view Skills();
    static std::string_view EnemyLevels();
};
