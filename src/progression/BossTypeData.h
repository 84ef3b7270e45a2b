#pragma once

#include <string>
#include <string_view>
#include <vector>

// The special ability of one stage level's boss.
struct BossTypeItem {
    static constexpr int MagicResistance = 0;
    static constexpr int PhysicalResistance = 1;
    static constexpr int PoisonResistance = 2;
    static constexpr int NoAbility = 3;

    // 0 magic, 1 physical, 2 poison damage resistance; any other value: no ability.
    int id { NoAbility };
    // Percent.
    int value { 0 };
};

// The boss table: `item[level]` is the boss of that stage level (entry 0 is never read). The
// table is authored data (data/bosses.json); a level beyond its end repeats it from level 1,
// so that every level the stage panel can reach has a boss.
class BossTypeData {
public:
    std::vector<BossTypeItem> item;

    // The boss of a stage level; levels past the table wrap around to level 1 onwards, levels
    // below 1 (and an empty table) have no ability.
    BossTypeItem At(int level) const;
    // Levels authored in the table (its length less the unused entry 0).
    int Levels() const { return item.empty() ? 0 : static_cast<int>(item.size()) - 1; }

    // Reads data/bosses.json: {"levels": [{"level": 1, "id": 3, "value": 0}, ...]}, levels
    // consecutive from 1, ids 0 to 3, values 0 to 100. On failure `error` names the entry and
    // key and `out` is left as it was.
    static bool FromJson(std::string_view text, BossTypeData& out, std::string& error);

    // The game's table, installed by the content; empty until then.
    static const BossTypeData& Main();
    static void SetMain(BossTypeData data);
};
