/*
 * Tests the seeded random ranges, the SQLite preferences and the settings loader directly, without
 * the engine fixture. Tests that need files work in a temporary directory, which they remove at
 * the end. The random generator is shared state, so each test of it seeds it first. The crash test
 * forks and kills a real process, which ties this code to POSIX systems.
 */
#include "EngineTest.h"
#include "platform/Preferences.h"
#include "platform/Random.h"
#include "platform/Settings.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// The process id keeps test runs going on at the same time apart. Whatever an earlier process with
// the same id left behind is removed first, so the caller starts empty.
std::filesystem::path TempDir(const std::string& name)
{
    auto dir = std::filesystem::temp_directory_path() / ("runedeep-" + name + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}
}

TEST(RandomTest, RangeBounds)
{
    Random::InitState(7);
    for (int i = 0; i < 2000; ++i) {
        // The upper bound is left out for integers, while a float draw may touch either end.
        int a = Random::Range(4, 6);
        EXPECT_TRUE(a == 4 || a == 5);
        int b = Random::Range(6, 4);
        EXPECT_TRUE(b == 4 || b == 5) << "reversed bounds are swapped";
        // An empty range gives back its bound.
        EXPECT_EQ(Random::Range(3, 3), 3);
        float f = Random::Range(1.f, 2.f);
        EXPECT_GE(f, 1.f);
        EXPECT_LE(f, 2.f);
    }
}

TEST(RandomTest, SameSeedSameDraws)
{
    Random::InitState(42);
    std::vector<int> first;
    for (int i = 0; i < 20; ++i)
        first.push_back(Random::Range(0, 1000));
    Random::InitState(42);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(Random::Range(0, 1000), first[static_cast<size_t>(i)]);
}

TEST(PreferencesTest, SqliteKeepsValuesAcrossReopen)
{
    auto dir = TempDir("prefs");
    {
        // The inner block closes the store, so the values checked below have to come from the
        // file.
        SqlitePreferences p((dir / "prefs.db").string());
        ASSERT_TRUE(p.IsOpen()) << p.Error();
        p.Set("profile", "blob");
        p.Set("email", "a@b.c");
        p.Delete("email");
        p.Set("quote", "it's \"fine\"; DROP TABLE prefs;");
    }
    SqlitePreferences p((dir / "prefs.db").string());
    EXPECT_EQ(p.GetString("profile"), "blob");
    EXPECT_FALSE(p.HasKey("email"));
    EXPECT_EQ(p.GetString("quote"), "it's \"fine\"; DROP TABLE prefs;");
    std::filesystem::remove_all(dir);
}

TEST(PreferencesTest, UnopenableFileStaysUsableInMemory)
{
    // Directories cannot be created under /proc, so the open fails even for root.
    SqlitePreferences p("/proc/definitely/not/here.db");
    EXPECT_FALSE(p.IsOpen());
    p.Set("k", "v");
    EXPECT_EQ(p.GetString("k"), "v");
}

TEST(PreferencesTest, KilledWriterLeavesOldOrNewValue)
{
    auto dir = TempDir("prefs-kill");
    auto path = (dir / "prefs.db").string();
    {
        SqlitePreferences p(path);
        // A whole value is stored first, so a child killed before its first write still leaves
        // 4096 equal letters.
        p.Set("profile", std::string(4096, 'a'));
    }
    for (int round = 0; round < 3; ++round) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            SqlitePreferences p(path);
            // The loop has no end, so the child never returns into the test runner; only the kill
            // stops it.
            for (int i = 0;; ++i)
                p.Set("profile", std::string(4096, static_cast<char>('a' + i % 26)));
        }
        // Waits 20, 35 and 50 ms over the three rounds, so the kill lands at different points of
        // the writing.
        usleep(20000 + round * 15000);
        kill(child, SIGKILL);
        int status = 0;
        // Waiting until the child is gone means its file locks are released before the store is
        // opened again.
        waitpid(child, &status, 0);
        SqlitePreferences p(path);
        ASSERT_TRUE(p.IsOpen()) << p.Error();
        auto v = p.GetString("profile");
        ASSERT_EQ(v.size(), 4096u);
        EXPECT_EQ(std::set<char>(v.begin(), v.end()).size(), 1u) << "a torn write would mix two values";
    }
    std::filesystem::remove_all(dir);
}

TEST(SettingsTest, FileAndOverrides)
{
    auto dir = TempDir("settings");
    auto file = dir / "runedeep.toml";
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // LoadFile reads it.
    std::ofstream(file) << "server_url = \"https://play.example\"\nseed = 12\nads_test_mode = false\n";
    Settings s;
    EXPECT_EQ(s.LoadFile(file.string()), "");
    EXPECT_EQ(s.serverUrl, "https://play.example");
    EXPECT_EQ(s.seed.value_or(0), 12u);
    EXPECT_FALSE(s.adsTestMode);
    EXPECT_EQ(s.cipherPassword, "Tm4&Qx9!Lp7#Vc2$") << "cipher constants keep their defaults";

    struct Case {
        std::string key, value;
        bool ok;
    };
    // All cases act on the same settings in this order. A refused value must leave the accepted
    // one before it alone: frame_rate is still 144 after "-1" and "fast".
    for (const auto& c :
        std::vector<Case> { { "window_width", "800", true }, { "window_width", "wide", false },
            { "platform", "android", true }, { "platform", "toaster", false }, { "nonsense", "1", false },
            { "vsync", "false", true }, { "vsync", "sometimes", false }, { "frame_rate", "144", true },
            { "frame_rate", "-1", false }, { "frame_rate", "fast", false }, { "idle_frame_rate", "0", true },
            { "idle_frame_rate", "5000", false }, { "aim_assist", "no", true },
            { "aim_assist", "2", false } })
        EXPECT_EQ(s.Apply(c.key, c.value).empty(), c.ok) << c.key << "=" << c.value;
    EXPECT_FALSE(s.vsync);
    EXPECT_EQ(s.frameRate, 144);
    EXPECT_EQ(s.idleFrameRate, 0);
    EXPECT_FALSE(s.aimAssist);
    EXPECT_TRUE(Settings().aimAssist) << "aim assist is on unless the player turns it off";

    std::ofstream(file) << "server_url = [broken";
    EXPECT_NE(Settings().LoadFile(file.string()), "");
    EXPECT_EQ(Settings().LoadFile((dir / "missing.toml").string()), "") << "a missing file is not an error";
    std::filesystem::remove_all(dir);
}
