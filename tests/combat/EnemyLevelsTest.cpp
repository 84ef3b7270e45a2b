/*
 * Tests the table that gives enemies their damage and health by level, and checks that the game's
 * units really use it. A small handwritten table pins the choice of band and the growth. The
 * embedded game table is then compared with what CombatUnit previews and rolls, and edited copies
 * of its text show that a bad file is refused with the key named and the old table kept.
 */
#include "CombatFixture.h"

#include "combat/CombatDataText.h"
#include "combat/EnemyLevels.h"
#include "core/GameState.h"

#include "platform/Random.h"

#include <algorithm>

namespace {
// Replaces the first place where the text occurs in the game's file, so a piece found in several
// bands changes the earliest one. If it is not found the check fails and the unchanged text comes
// back.
std::string Edited(const std::string& from, const std::string& to)
{
    std::string s { CombatDataText::EnemyLevels() };
    const size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? s : s.replace(at, from.size(), to);
}

// Two bands: levels up to 3, and every level above.
const char* const TwoBands = R"({"bands": [
  {"toLevel": 3, "damage": [1, 2], "health": [10, 12], "damageGrowth": {"factor": 2, "plusOneEvery": 0},
   "healthGrowth": {"factor": 1.5, "plusOneEvery": 0}, "bossDamage": 2, "bossHealth": 3},
  {"damage": [5, 7], "health": [20, 30], "damageGrowth": {"factor": 1, "plusOneEvery": 10},
   "healthGrowth": {"factor": 1.25, "plusOneEvery": 0}, "bossDamage": 4, "bossHealth": 5}]})";

class EnemyLevelsTest : public CombatFixture { };

TEST_F(EnemyLevelsTest, BandsByLevelAndTheirGrowth)
{
    EnemyLevels t;
    std::string error;
    ASSERT_TRUE(EnemyLevels::FromJson(TwoBands, t, error)) << error;
    ASSERT_EQ(t.bands.size(), 2u);
    for (int level : { -5, 0, 3 })
        EXPECT_EQ(t.At(level).damage.low, 1) << level;
    for (int level : { 4, 1000 })
        EXPECT_EQ(t.At(level).damage.low, 5) << level;
    // The added part is a whole-number division: with a factor of 1 and plusOneEvery 10, level 9
    // adds 0, level 10 adds 1 and level 25 adds 2. A plusOneEvery of 0, as in the first band, adds
    // nothing.
    EXPECT_EQ(t.At(9).damageGrowth.At(9), 1);
    EXPECT_EQ(t.At(10).damageGrowth.At(10), 2) << "one more for every plusOneEvery levels";
    EXPECT_EQ(t.At(25).damageGrowth.At(25), 3);
    // The preview grows the exclusive upper and the lower bounds once per level.
    EXPECT_EQ(
        t.Preview(2), (std::array<float, 4> { 12 * 1.5f * 1.5f, 10 * 1.5f * 1.5f, 2 * 2 * 2, 1 * 2 * 2 }));
    EXPECT_EQ(t.Preview(0), (std::array<float, 4> { 12, 10, 2, 1 }));
    EXPECT_EQ(EnemyLevels {}.At(5).health.high, 0) << "a table that did not read rolls nothing";
}

TEST_F(EnemyLevelsTest, TheUnitAndThePreviewReadTheGameTable)
{
    const EnemyLevels& t = EnemyLevels::Main();
    ASSERT_FALSE(t.bands.empty());
    for (int level : { 0, 1, 7, 12, 40 }) {
        EXPECT_EQ(CombatUnit::PreviewNumbers(level), t.Preview(level)) << level;
        EXPECT_EQ(CombatUnit::HealthFactor(level), t.At(level).healthGrowth.At(level)) << level;
        EXPECT_EQ(CombatUnit::DamageFactor(level), t.At(level).damageGrowth.At(level)) << level;
    }
    // A rolled enemy has one of the band's whole numbers, grown once per level.
    for (int level : { 1, 7, 12, 40 }) {
        const EnemyLevels::Band& band = t.At(level);
        // Multiplies step by step rather than with a power function, because the results are
        // compared exactly and another way of computing them could round differently.
        auto grown = [level](int start, const EnemyLevels::Growth& g) {
            float v = static_cast<float>(start);
            for (int i = 0; i < level; ++i)
                v *= g.At(level);
            return v;
        };
        // Tries each whole number the range can roll, leaving out the upper end, and looks for one
        // that grows into the value. The boss multiplier comes after the growth; a different order
        // could change the last bits and break the exact match.
        auto rolledFrom = [&](float value, EnemyLevels::Range r, const EnemyLevels::Growth& g, float boss) {
            for (int k = r.low; k < r.high; ++k)
                if (grown(k, g) * boss == value)
                    return true;
            return false;
        };
        GameState::lvlGeneral = level;
        for (bool boss : { false, true })
            for (int n = 0; n < 20; ++n) {
                CombatUnit* e = Bare(false);
                e->isBoss = boss;
                e->StartStats();
                EXPECT_TRUE(rolledFrom(e->damage, band.damage, band.damageGrowth, boss ? band.bossDamage : 1))
                    << "level " << level << " damage " << e->damage;
                EXPECT_TRUE(
                    rolledFrom(e->StartHealth, band.health, band.healthGrowth, boss ? band.bossHealth : 1))
                    << "level " << level << " health " << e->StartHealth;
            }
    }
}

TEST_F(EnemyLevelsTest, BadFilesAreRefusedWithTheKeyNamed)
{
    struct Case {
        std::string text;
        const char* error;
    };
    // Each case spoils one rule of a file that otherwise reads, so the message can only come from
    // that edit. Some sit right on a limit: a toLevel of 6 after another 6 is refused because
    // bands must rise, and damage [4, 4] because an exclusive upper end leaves nothing to roll.
    const Case cases[] = {
        { "[]", "data/enemylevels.json: not a JSON object" },
        { "{}", "data/enemylevels.json: bands: missing" },
        { R"({"bands": []})", "data/enemylevels.json: bands: must be a list that is not empty" },
        { Edited("{\"toLevel\": 6, ", "{"), "data/enemylevels.json: bands[0].toLevel: missing" },
        { Edited("{\"toLevel\": 10, ", "{\"toLevel\": 6, "),
            "data/enemylevels.json: bands[1].toLevel: must be above the band before's" },
        { Edited("  {\"damage\": [3, 6]", "  {\"toLevel\": 99, \"damage\": [3, 6]"),
            "data/enemylevels.json: bands[6].toLevel: must be left out in the last band" },
        { Edited("\"health\": [24, 31]", "\"health\": [0, 31]"),
            "data/enemylevels.json: bands[0].health: must start at 1 or above" },
        { Edited("\"damage\": [1, 4]", "\"damage\": [4, 4]"),
            "data/enemylevels.json: bands[0].damage: must end above where it starts" },
        { Edited("\"damage\": [1, 4]", "\"damage\": [1.5, 4]"),
            "data/enemylevels.json: bands[0].damage[0]: must be a whole number" },
        { Edited("\"damageGrowth\": {\"factor\": 1.015, \"plusOneEvery\": 0}",
              "\"damageGrowth\": {\"factor\": 1.015}"),
            "data/enemylevels.json: bands[0].damageGrowth.plusOneEvery: missing" },
        { Edited("\"plusOneEvery\": 100", "\"plusOneEvery\": -100"),
            "data/enemylevels.json: bands[1].damageGrowth.plusOneEvery: is -100" },
        { Edited("\"bossDamage\": 4, \"bossHealth\": 3}", "\"bossDamage\": 4}"),
            "data/enemylevels.json: bands[0].bossHealth: missing" },
    };
    for (const Case& c : cases) {
        EnemyLevels t;
        // Three empty bands mark the table. The game's file has seven, so a reader that filled the
        // table before it finished checking would change the count.
        t.bands.resize(3);
        std::string error;
        EXPECT_FALSE(EnemyLevels::FromJson(c.text, t, error)) << c.error;
        // Only the start of the message is compared, so it may go on with more detail.
        EXPECT_EQ(error.substr(0, std::string(c.error).size()), c.error) << error;
        EXPECT_EQ(t.bands.size(), 3u) << "a refused file changes nothing";
    }
}
}
