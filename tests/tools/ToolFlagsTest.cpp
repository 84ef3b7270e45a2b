// Every program's flags: a value out of its range is refused at once, with a message naming the
// flag and a failing status, and the values that are taken do what they say.
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {
class ToolFlagsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/runedeep-flags-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        scratch = pattern;
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(scratch, ec);
    }
    std::string scratch;
};
}

TEST_F(ToolFlagsTest, ValuesOutOfTheirRangeAreRefusedWithTheFlagsName)
{
    struct Case {
        std::vector<std::string> args;
        // What the message must contain: the flag, or the rule it broke.
        std::string says;
    };
    // An accepted value would run one frame and end well, failing the case at once.
    const std::string profile = "--profile-dir=" + scratch + "/profile";
    const Case cases[] = {
        { { "runedeep", "--headless", "--frames", "1", "--fixed-dt", "nan", profile }, "--fixed-dt" },
        { { "runedeep", "--headless", "--frames", "1", "--fixed-dt", "inf", profile }, "--fixed-dt" },
        { { "runedeep", "--headless", "--frames", "1", "--fixed-dt", "0", profile }, "--fixed-dt" },
        { { "runedeep", "--headless", "--frames", "1", "--fixed-dt", "-0.016", profile }, "--fixed-dt" },
        { { "runedeep", "--headless", "--frames", "1", "--fixed-dt", "1e-50", profile }, "--fixed-dt" },
        { { "runedeep", "--headless", "--frames", "1", "--seed", "-1", profile }, "--seed" },
        { { "runedeep", "--headless", "--frames", "1", "--seed", "18446744073709551616", profile },
            "--seed" },
        { { "runedeep", "--headless", "--frames", "1", "--stages", "-2", profile }, "--stages" },
        { { "runedeep", "--headless", "--frames", "-1", profile }, "--frames" },
        { { "runedeep", "--headless", "--frames", "1", "--config", scratch + "/missing.toml", profile },
            "--config" },
        { { "runedeep-dungeon", "--seed", "-1" }, "--seed" },
        { { "runedeep-dungeon", "--min-size", "10", "--max-size", "5" },
            "--min-size 10 is above --max-size 5" },
        { { "runedeep-dungeon", "--rooms", "0" }, "--rooms" },
        { { "runedeep-dungeon", "--rooms", "1001" }, "--rooms" },
        { { "runedeep-dungeon", "--max-size", "1000" }, "--max-size" },
        { { "runedeep-dungeon", "--margin", "-1001" }, "--margin" },
        { { "runedeep-dungeon", "--room-margin", "5000" }, "--room-margin" },
        { { "runedeep-dungeon", "--stage", "0" }, "--stage" },
        // The size cap covers the JSON form too: this layout once ran for a minute into gigabytes.
        { { "runedeep-dungeon", "--rooms", "1000", "--margin", "-1000", "--json" }, "can be listed as JSON" },
        { { "runedeep-sim", "--seed", "-1" }, "--seed" },
        { { "runedeep-sim", "--runs", "0" }, "--runs" },
        { { "runedeep-sim", "--from-level", "5", "--to-level", "2" },
            "--to-level 2 is below --from-level 5" },
        { { "runedeep-save", "--settings", scratch + "/missing.toml", "encode" }, "--settings" },
        { { "runedeep-server", "serve", "--parent-pid", "0" }, "--parent-pid" },
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        std::string line;
        for (const auto& a : args)
            line += a + " ";
        args[0] = BuiltProgram(args[0]);
        ProgramResult r = RunProgram(args, scratch, 60);
        EXPECT_NE(r.status, 0) << line << "\n" << r.output;
        EXPECT_NE(r.status, -1) << line << ": killed, not refused\n" << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << line << "\n" << r.output;
    }
}

TEST_F(ToolFlagsTest, TheStageOfTheDungeonPreviewFollowsTheSeed)
{
    auto stage = [&](const std::string& seed) {
        return RunProgram(
            { BuiltProgram("runedeep-dungeon"), "--seed", seed, "--stage", "7", "--json" }, scratch)
            .output;
    };
    const std::string five = stage("5");
    EXPECT_EQ(stage("5"), five);
    EXPECT_NE(stage("6"), five) << "a second seed gives a second stage";
    EXPECT_NE(stage("18446744073709551615"), five);
}

TEST_F(ToolFlagsTest, TheBalanceReportGoesIntoTheCurrentFolderAndSaysWhere)
{
    ProgramResult r
        = RunProgram({ BuiltProgram("runedeep-sim"), "--from-level", "1", "--to-level", "1", "--runs", "1" },
            scratch, 120);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(fs::exists(fs::path(scratch) / "balance" / "report.html"));
    EXPECT_TRUE(fs::exists(fs::path(scratch) / "balance" / "report.csv"));
    EXPECT_NE(r.output.find(scratch + "/balance"), std::string::npos) << r.output;
}
