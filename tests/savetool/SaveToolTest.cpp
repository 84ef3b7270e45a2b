/*
 * Runs the save tool inside the test process, with string streams in place of the console, and
 * checks its exit status, output and error text. Encoding turns JSON into the blob the game
 * stores; decoding turns a blob, or the profile in a folder's preferences file, back into JSON.
 * Profiles are written with the game's own GameGPS and SqlitePreferences, so game and tool have to
 * agree on format and cipher settings. Those settings are shared by the whole process and are
 * reset before each test.
 */
#include "tools/savetool/SaveTool.h"

#include "core/GameGPS.h"

#include "ScratchMount.h"
#include "platform/Log.h"
#include "platform/Preferences.h"
#include "platform/ProcessState.h"
#include "platform/Settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {
// Output and errors are kept apart so that a failing run can be shown to print nothing on the
// output stream.
struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// Takes args by value because the program name goes in front and argv needs writable characters.
// The pointers are collected after the insert, which may move the strings, and stay valid because
// args does not change again.
Outcome RunTool(std::vector<std::string> args, const std::string& input = "")
{
    args.insert(args.begin(), "runedeep-save");
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    int status = SaveTool::Run(static_cast<int>(argv.size()), argv.data(), in, out, err);
    return { status, out.str(), err.str() };
}

class SaveToolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without this reset a cipher password set by one test would carry over to the next one in
        // the same process.
        Settings::Current() = Settings {};
        ProcessState::Restart();
        // The process id and the test name keep runs at the same time, and tests within a run, out
        // of each other's folders.
        dir = std::filesystem::temp_directory_path()
            / ("runedeep-savetool-" + std::to_string(::getpid()) + "-"
                + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::filesystem::path dir;
};

// Spelled exactly as compact output prints it, spacing and field order included, because the round
// trip compares text. The weapon name brings in letters outside ASCII.
const std::string Json = "{\"realtimeSinceStartup\":12.5,\"items\":[{\"Key\":\"gems\",\"Value\":\"3\"},"
                         "{\"Key\":\"weaponName\",\"Value\":\"Меч[2]\"}]}";
}

TEST_F(SaveToolTest, EncodeThenDecodeGivesTheJsonBack)
{
    auto encoded = RunTool({ "encode" }, Json);
    ASSERT_EQ(encoded.status, 0) << encoded.err;
    DataState state;
    std::string error;
    // The game's own reader checks the blob, so encode cannot pass merely by agreeing with decode.
    ASSERT_TRUE(GameGPS::ReadBlob(encoded.out, state, error)) << error;
    EXPECT_EQ(state.items.size(), 2u);

    // The dash makes the tool take the blob from its input stream.
    auto decoded = RunTool({ "decode", "--blob", "-", "--compact" }, encoded.out);
    ASSERT_EQ(decoded.status, 0) << decoded.err;
    EXPECT_EQ(decoded.out, Json + "\n");

    auto pretty = RunTool({ "decode", "--blob", "-" }, encoded.out);
    ASSERT_EQ(pretty.status, 0);
    EXPECT_NE(pretty.out.find("\n  \"items\": [\n"), std::string::npos) << pretty.out;
}

TEST_F(SaveToolTest, DecodesTheProfileOfAFolder)
{
    DataState state;
    ASSERT_TRUE([&] {
        std::string error;
        return GameGPS::FromJson(Json, state, error);
    }());
    {
        // The block ends the life of this database object before the tool opens the same file.
        SqlitePreferences prefs((dir / SaveTool::PreferencesFile).string());
        ASSERT_TRUE(prefs.IsOpen()) << prefs.Error();
        prefs.Set(GameGPS::ProfileKey, GameGPS::BuildBlob(state));
    }
    auto decoded = RunTool({ "decode", "--profile-dir", dir.string(), "--compact" });
    ASSERT_EQ(decoded.status, 0) << decoded.err;
    EXPECT_EQ(decoded.out, Json + "\n");
}

TEST_F(SaveToolTest, UndecodableInputGivesOneErrorLineAndStatusOne)
{
    struct Case {
        std::vector<std::string> args;
        std::string input;
        const char* why;
    };
    // The inputs fail at different stages. Four Base64 characters without padding give three
    // bytes, which is no whole cipher block, and [] is valid JSON but not an object.
    const Case cases[] = {
        { { "decode", "--blob", "-" }, "not a blob", "not Base64" },
        { { "decode", "--blob", "-" }, "QUJD", "not whole blocks" },
        { { "decode", "--profile-dir", "/nonexistent/runedeep" }, "", "no such folder" },
        { { "decode", "--profile-dir", "" }, "", "empty folder name" },
        { { "encode" }, "{\"items\":", "broken JSON" },
        { { "encode" }, "[]", "JSON not an object" },
    };
    for (const auto& c : cases) {
        auto result = RunTool(c.args, c.input);
        EXPECT_EQ(result.status, 1) << c.why;
        EXPECT_TRUE(result.out.empty()) << c.why;
        // With position 0, rfind can match only at the start, so this is a prefix check.
        EXPECT_EQ(result.err.rfind("runedeep-save: ", 0), 0u) << c.why << ": " << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << c.why << ": " << result.err;
    }
}

TEST_F(SaveToolTest, FolderWithoutAProfileIsAnError)
{
    {
        SqlitePreferences prefs((dir / SaveTool::PreferencesFile).string());
        // Another key makes this a working database, so the error is about the missing profile and
        // not about the file.
        prefs.Set("userID", "7");
    }
    auto result = RunTool({ "decode", "--profile-dir", dir.string() });
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("holds no profile"), std::string::npos) << result.err;
}

TEST_F(SaveToolTest, DecodeReadsWithoutWritingAndReportsADamagedFile)
{
    const auto file = dir / SaveTool::PreferencesFile;
    // Sorted because directory iteration has no fixed order. The list would also show side files
    // created next to the database.
    auto names = [&] {
        std::vector<std::string> list;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            list.push_back(e.path().filename().string());
        std::sort(list.begin(), list.end());
        return list;
    };
    // An empty file is not turned into a database.
    std::ofstream(file).close();
    // SQLite takes a file of zero bytes for an empty database, so the answer is a missing profile,
    // not damage.
    auto empty = RunTool({ "decode", "--profile-dir", dir.string() });
    EXPECT_EQ(empty.status, 1);
    EXPECT_NE(empty.err.find("holds no profile"), std::string::npos) << empty.err;
    EXPECT_EQ(std::filesystem::file_size(file), 0u);
    EXPECT_EQ(names(), std::vector<std::string> { SaveTool::PreferencesFile });

    // A damaged file is reported as damaged and left exactly as it is.
    {
        SqlitePreferences prefs(file.string(), SqlitePreferences::Writes::OnCaller);
        prefs.Set(GameGPS::ProfileKey, GameGPS::BuildBlob(DataState { 1, { { "gems", "5" } } }));
    }
    {
        // Opening for reading and writing keeps the rest of the file, where writing alone would
        // truncate it. The first 100 bytes are SQLite's database header, so overwriting them makes
        // the file unrecognizable as a database.
        std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
        f.write(std::string(100, '\xff').data(), 100);
    }
    // Taken after the damage, so files left by the writer belong to the baseline.
    const auto before = names();
    auto damaged = RunTool({ "decode", "--profile-dir", dir.string() });
    EXPECT_EQ(damaged.status, 1);
    EXPECT_NE(damaged.err.find("is damaged"), std::string::npos) << damaged.err;
    EXPECT_EQ(std::count(damaged.err.begin(), damaged.err.end(), '\n'), 1) << damaged.err;
    EXPECT_EQ(names(), before) << "nothing is set aside or added by the tool";
}

TEST_F(SaveToolTest, DecodesAProfileOnAReadOnlyMount)
{
    ScratchMount disk(1024 * 1024);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Why();
    {
        SqlitePreferences prefs(disk.Path(SaveTool::PreferencesFile));
        prefs.Set(GameGPS::ProfileKey, GameGPS::BuildBlob(DataState { 1, { { "gems", "5" } } }));
    }
    // The profile has to be written before this switch; afterwards decode must manage without
    // creating a file beside the database.
    ASSERT_TRUE(disk.SetReadOnly(true));
    auto decoded = RunTool({ "decode", "--profile-dir", disk.Root(), "--compact" });
    EXPECT_EQ(decoded.status, 0) << decoded.err;
    EXPECT_NE(decoded.out.find("\"gems\""), std::string::npos) << decoded.out;
}

TEST_F(SaveToolTest, CommandLineMistakesAreRefused)
{
    // No command, two sources at once and an unknown command need just a nonzero status, while
    // undecodable input is held to exactly 1.
    EXPECT_NE(RunTool({}).status, 0);
    EXPECT_NE(RunTool({ "decode", "--profile-dir", "a", "--blob", "-" }).status, 0);
    EXPECT_NE(RunTool({ "frobnicate" }).status, 0);
    auto help = RunTool({ "--help" });
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("decode"), std::string::npos);
}

TEST_F(SaveToolTest, UsesTheCipherSettingsOfTheProfileFolder)
{
    Settings::Current().cipherPassword = "Studio-Own-Secret";
    DataState state;
    state.items = { { "gems", "5" } };
    {
        SqlitePreferences prefs((dir / SaveTool::PreferencesFile).string());
        prefs.Set(GameGPS::ProfileKey, GameGPS::BuildBlob(state));
    }
    // The blob was built under the other password, so going back to the defaults means decode can
    // succeed only with the password from the folder's settings file.
    Settings::Current() = Settings {};
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the tool reads it.
    std::ofstream(dir / SaveTool::SettingsFile) << "cipher_password = \"Studio-Own-Secret\"\n";

    auto decoded = RunTool({ "decode", "--profile-dir", dir.string(), "--compact" });
    ASSERT_EQ(decoded.status, 0) << decoded.err;
    EXPECT_NE(decoded.out.find("\"gems\""), std::string::npos);
}
