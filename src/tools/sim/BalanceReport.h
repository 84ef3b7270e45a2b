#pragma once

#include "app/autoplay/AutoplayBot.h"

#include <array>
#include <string>
#include <vector>

// What the bot's stages at one level add up to.
struct LevelSummary {
    int level { 0 };
    int runs { 0 };
    int cleared { 0 };
    float meanSeconds { 0 }; // cleared stages only
    float meanDeaths { 0 };
    float heroHealth { 0 };
    float heroDamage { 0 };
    float enemyHealth { 0 };
    float enemyDamage { 0 };
    std::array<float, 4> itemsPerStage {}; // observed, by rarity
    std::array<float, 4> tableShare {}; // the drop table's share of each rarity at this level
    float goldPerStage { 0 };
    float runeUpgradesPerStage { 0 };
    float sparePartsPerStage { 0 };
    std::array<int, 4> craftGold {}; // craft prices by rarity index
    std::array<int, 4> craftParts {};
    std::array<int, 4> upgradeGold {}; // upgrade prices of an item of this level, by rarity index
    std::array<int, 4> upgradeRunes {};
    std::string kit;

    float clearRate() const { return runs ? static_cast<float>(cleared) / static_cast<float>(runs) : 0; }
};

// The balance report: a table per level written as CSV and as a self-contained HTML page with
// inline SVG charts.
class BalanceReport {
public:
    // Adds up the stage records of one level; the prices and the drop table's shares are read
    // from the game's own rules at that level.
    static LevelSummary Summarise(int level, const std::vector<StageRecord>& stages, const std::string& kit);
    static std::string Csv(const std::vector<LevelSummary>& levels);
    static std::string Html(const std::vector<LevelSummary>& levels, const std::string& title);
};
