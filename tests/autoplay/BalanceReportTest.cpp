// The balance report's sums over the bot's stage records and the two files it writes.
#include "tools/sim/BalanceReport.h"
#include "core/GameState.h"

#include "items/PanelCraft.h"

#include <gtest/gtest.h>

namespace {
// Every record gets the same items and health figures, so their averages come out as 2, 200 and 40
// however many stages are mixed; only the arguments make a difference. The arena flag keeps its
// default.
StageRecord Stage(int level, bool cleared, float seconds, int deaths, float gold)
{
    StageRecord r;
    r.level = level;
    r.cleared = cleared;
    r.seconds = seconds;
    r.deaths = deaths;
    r.gold = gold;
    r.items = { 2, 1, 0, 0 };
    r.heroHealth = 200;
    r.enemyHealth = 40;
    return r;
}
}

TEST(BalanceReport, SummariseAveragesOverTheLevelsOwnStages)
{
    // Worked by hand for level 3: the time is (80 + 100) / 2 = 90, the deaths are (0 + 1 + 4) / 3,
    // and the gold is (30 + 50) / 3 because the lost stage's 70 is left out. The 999 of level 4
    // would show at once if levels were mixed.
    std::vector<StageRecord> stages { Stage(3, true, 80, 0, 30), Stage(3, true, 100, 1, 50),
        Stage(3, false, 400, 4, 70), Stage(4, true, 10, 0, 999) };
    // Same level as the others, so only the arena flag can keep it out; counted, it would make
    // four runs.
    StageRecord arena = Stage(3, true, 5, 0, 500);
    arena.arena = true;
    stages.push_back(arena);

    LevelSummary s = BalanceReport::Summarise(3, stages, "kit");
    EXPECT_EQ(s.runs, 3) << "other levels and arena stages do not count";
    EXPECT_EQ(s.cleared, 2);
    EXPECT_FLOAT_EQ(s.clearRate(), 2.f / 3.f);
    EXPECT_FLOAT_EQ(s.meanSeconds, 90) << "time to clear is over cleared stages only";
    EXPECT_FLOAT_EQ(s.meanDeaths, 5.f / 3.f);
    EXPECT_FLOAT_EQ(s.goldPerStage, 80.f / 3.f) << "a lost stage credits nothing";
    EXPECT_FLOAT_EQ(s.itemsPerStage[0], 2);
    EXPECT_FLOAT_EQ(s.heroHealth, 200);
    float share = 0;
    for (float v : s.tableShare)
        share += v;
    EXPECT_NEAR(share, 1, 1e-4) << "the drop table's shares cover every roll";
    EXPECT_EQ(s.craftGold[1], PanelCraft::PriceGold(1, 3));
    // The test sets no level itself, so 1 is what the static held before the call.
    EXPECT_EQ(GameState::lvlGeneral, 1) << "the level is put back after reading the tables";

    // No record matches level 9, and the clear rate must be 0 there, not the result of dividing by
    // zero runs.
    LevelSummary none = BalanceReport::Summarise(9, stages, "");
    EXPECT_EQ(none.runs, 0);
    EXPECT_EQ(none.clearRate(), 0);
}

TEST(BalanceReport, CsvHasAHeaderAndOneRowPerLevelHtmlIsSelfContained)
{
    // The second level is lost and its kit text holds markup characters, which feeds both the
    // endless cost and the escaping checks below.
    std::vector<LevelSummary> levels { BalanceReport::Summarise(
                                           1, { Stage(1, true, 60, 0, 20) }, "Common Sword 1"),
        BalanceReport::Summarise(2, { Stage(2, false, 600, 4, 0) }, "a <b> & c") };
    std::string csv = BalanceReport::Csv(levels);
    size_t lines = 0;
    for (char c : csv)
        lines += c == '\n';
    // One header and two rows, each ended by a newline.
    EXPECT_EQ(lines, 3u);
    EXPECT_EQ(csv.rfind("level,runs,clear_rate,", 0), 0u);
    EXPECT_NE(csv.find("\n1,1,1.000,60.0,"), std::string::npos) << csv;
    // A level that credits nothing costs an endless number of stages, written as such.
    EXPECT_NE(csv.find("inf"), std::string::npos);

    std::string html = BalanceReport::Html(levels, "Balance");
    EXPECT_NE(html.find("<svg"), std::string::npos);
    EXPECT_EQ(html.find("<script"), std::string::npos);
    EXPECT_EQ(html.find("http://www.w3.org/2000/svg\" width") != std::string::npos, true);
    EXPECT_EQ(html.find("src="), std::string::npos) << "nothing is loaded from outside";
    EXPECT_NE(html.find("a &lt;b&gt; &amp; c"), std::string::npos) << "texts are escaped";
}
