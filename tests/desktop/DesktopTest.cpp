#include "DesktopHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

class DesktopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!HaveXvfb())
            GTEST_SKIP() << "xvfb-run is not installed (scripts/setup installs it)";
        if (!fs::exists(BinDir() + "/runedeep"))
            GTEST_SKIP() << "runedeep is not built in " << BinDir();
    }
};

TEST_F(DesktopTest, BootShowsLoadingThenHub)
{
    std::string dir = FreshDir("boot");
    std::string loading = dir + "/loading.png", hub = dir + "/hub.png";
    GameRun run = RunDesktopGame(dir, { "--quit-after", "320", "--screenshot-at", "60:" + loading, "--screenshot-at", "315:" + hub });
    ASSERT_EQ(run.exitStatus, 0) << run.log;
    EXPECT_NE(run.log.find("scene Loading loaded"), std::string::npos);
    EXPECT_NE(run.log.find("scene Hub loaded"), std::string::npos) << "two seconds of loading lead to the hub";

    Screenshot a, b;
    ASSERT_TRUE(a.Load(loading));
    ASSERT_TRUE(b.Load(hub));
    EXPECT_EQ(a.width, 1280);
    EXPECT_GT(a.Contrast(), 5) << "the loading screen is not blank";
    EXPECT_GT(b.Contrast(), 5) << "the hub is not blank";
    EXPECT_GT(a.DifferenceFrom(b), 2) << "the hub is not the loading screen";
    fs::remove_all(dir);
}
