// The game on a real preferences file whose storage fails under it: a full disk and a read-only
// file put the warning in the top bar at once and until a save lands again, and then nothing is
// lost; a damaged file is set aside, recovered and told about on screen.
#include "EngineTest.h"
#include "ScratchMount.h"

#include "content/InstallContent.h"
#include "core/Currency.h"
#include "core/GameGPS.h"
#include "flow/ProfileNotice.h"
#include "core/Tutorial.h"

#include "platform/GameObject.h"
#include "platform/Preferences.h"
#include "platform/SceneManager.h"
#include "platform/UI.h"

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;

namespace {
// Runs the game on a real SQLite file and checks each fault from two sides: what the panels on
// screen say and what the file holds afterwards. Each test boots to the hub on a chosen file,
// changes the balance to cause a save, and reads the screen after one more frame. The file is then
// read back apart from the running game, so a value that lives just in memory does not pass for a
// saved one. The two disk tests skip themselves when the scratch mount cannot be made.
constexpr float Frame = 1.f / 60.f;

class SaveFaultsScenario : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        InstallContent();
    }
    // The platform is moved to other services before the fixture drops its own reference, so the
    // file is let go of before the base class tears down.
    void TearDown() override
    {
        Platform::UseMemoryServices();
        device.reset();
        EngineTest::TearDown();
    }

    void BootToHubOn(const std::string& file)
    {
        device = std::make_shared<SqlitePreferences>(file);
        ASSERT_TRUE(device->IsOpen()) << device->Error();
        Platform::SetPreferences(device);
        Tutorial::isOverTut = true;
        SceneManager::LoadSceneImmediate("Boot");
        ASSERT_TRUE(TickUntil([] { return SceneManager::ActiveSceneName() == "Hub"; }, 10, Frame));
        Tick(2, Frame);
    }
    // What the top bar's warning line shows; empty while it is hidden.
    std::string Warning()
    {
        Tick(1, Frame);
        GameObject* line = GameObject::Find("SaveWarning");
        // A missing object and a hidden one both read as empty, so tests can compare with ""
        // whether or not the line was ever created.
        if (!line || !line->activeInHierarchy())
            return {};
        return line->FindChild("Text")->GetComponent<Text>()->text;
    }
    std::string Notice()
    {
        Tick(1, Frame);
        GameObject* panel = GameObject::Find("ProfileNoticePanel");
        if (!panel || !panel->activeInHierarchy())
            return {};
        return panel->FindChild("Text")->GetComponent<Text>()->text;
    }
    // A balance change saves at once, as the game does; the writer is given the time to try.
    void EarnAndSave(float gold)
    {
        Currency::PlusGold(gold);
        device->Flush();
    }
    static std::map<std::string, std::string> ProfileIn(const std::string& file)
    {
        std::map<std::string, std::string> values;
        auto read = SqlitePreferences::ReadFile(file);
        DataState state;
        std::string error;
        // A blob that cannot be read leaves the map empty, and looking up a key in it then gives
        // "", which fails the comparisons of the callers.
        if (GameGPS::ReadBlob(read.entries[GameGPS::ProfileKey], state, error))
            for (const auto& item : state.items)
                values[item.Key] = item.Value;
        return values;
    }

    std::shared_ptr<SqlitePreferences> device;
};
}

TEST_F(SaveFaultsScenario, AFullDiskIsShownUntilASaveLandsAndThenNothingIsLost)
{
    ScratchMount disk(3 * 1024 * 1024);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Why();
    const std::string file = disk.Path("prefs.db");
    BootToHubOn(file);
    EarnAndSave(10);
    EXPECT_EQ(Warning(), "");

    // Filled after the boot and a first good save, so the fault meets a running game with 10 gold
    // already stored.
    ASSERT_TRUE(disk.Fill());
    // A balance change large enough to need new pages.
    for (int i = 0; i < 200; ++i)
        GameGPS::SetString("statQuest" + std::to_string(i), std::string(40, 'q'));
    // The 200 values alone are 8,000 bytes, more than one page of 4,096.
    EarnAndSave(5);
    EXPECT_EQ(Warning(), std::string(ProfileNotice::WarningPrefix) + "the disk is full");
    EXPECT_EQ(Currency::gold, 15) << "the game goes on with what the player has";
    // 360 frames of 1/60 make six seconds of game time with the disk still full.
    Tick(6 * 60, Frame);
    EXPECT_EQ(Warning(), std::string(ProfileNotice::WarningPrefix) + "the disk is full")
        << "the warning stays while saves fail";

    disk.Free();
    EarnAndSave(1);
    EXPECT_EQ(Warning(), "");
    auto profile = ProfileIn(file);
    // 10 + 5 + 1 = 16, so the 5 earned while the disk was full is in the file too, as is the last
    // key set during that time.
    EXPECT_EQ(profile["gold"], "16");
    EXPECT_EQ(profile["statQuest199"], std::string(40, 'q'));
}

TEST_F(SaveFaultsScenario, AReadOnlyFileIsShownFromTheStartUntilItIsWritableAgain)
{
    ScratchMount disk(3 * 1024 * 1024);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Why();
    const std::string file = disk.Path("prefs.db");
    {
        // The block ends before the file is made read-only, so the file exists by then and this
        // object no longer holds it.
        SqlitePreferences first(file);
        first.Set("email", "a@b.c");
    }
    ASSERT_TRUE(disk.BindReadOnly(file));
    BootToHubOn(file);
    EXPECT_EQ(Warning(), std::string(ProfileNotice::WarningPrefix) + "the save file is read-only")
        << "shown before the first save fails";
    EarnAndSave(25);
    EXPECT_NE(Warning(), "");

    ASSERT_TRUE(disk.Unbind(file));
    EarnAndSave(1);
    EXPECT_EQ(Warning(), "");
    // 25 + 1 = 26: the amount earned while the file was read-only arrives with the first save that
    // works.
    EXPECT_EQ(ProfileIn(file)["gold"], "26");
}

TEST_F(SaveFaultsScenario, ADamagedFileIsSetAsideRecoveredAndToldAbout)
{
    struct Case {
        const char* name;
        // Damages the file; the profile is small enough to sit on the table's own page.
        std::function<void(const std::string&)> damage;
        // A part of the notice's text, searched for within the whole; gold below is the expected
        // balance, empty when nothing could be recovered.
        const char* told;
        const char* gold;
    };
    // Asks SQLite's dbstat table, which is there just in builds that enable it, for the first page
    // of a table or index. Pages count from 1, so page 3 starts at (3 - 1) * 4096 = 8192.
    auto page = [](const std::string& file, const char* of) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* q = nullptr;
        sqlite3_prepare_v2(db, "SELECT pageno FROM dbstat WHERE name = ?1 ORDER BY pageno;", -1, &q, nullptr);
        sqlite3_bind_text(q, 1, of, -1, SQLITE_TRANSIENT);
        int n = sqlite3_step(q) == SQLITE_ROW ? sqlite3_column_int(q, 0) : 0;
        sqlite3_finalize(q);
        sqlite3_close(db);
        return n;
    };
    auto overwrite = [](const std::string& file, long at, size_t size) {
        // Opening for both reading and writing keeps the existing bytes; with out alone the file
        // would be emptied first.
        std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(at);
        f.write(std::string(size, 'Z').data(), static_cast<std::streamsize>(size));
    };
    // The first two cases leave the table's page whole, so 77 comes back. The last two lose it,
    // and the game starts anew.
    const Case cases[] = {
        { "damaged header", [&](const std::string& f) { overwrite(f, 0, 100); },
            "The save file was damaged; your progress was recovered from it. It is kept as prefs.db.damaged-",
            "77" },
        { "damaged index page",
            [&](const std::string& f) {
                overwrite(f, (page(f, "sqlite_autoindex_prefs_1") - 1) * 4096L, 4096);
            },
            "your progress was recovered from it", "77" },
        { "damaged table page",
            [&](const std::string& f) { overwrite(f, (page(f, "prefs") - 1) * 4096L, 4096); },
            "your progress could not be read from it, so the game starts anew", "" },
        { "cut off", [](const std::string& f) { fs::resize_file(f, 4096); },
            "your progress could not be read from it, so the game starts anew", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        // mkdtemp writes the chosen name over the X's, so it needs a writable array that is fresh
        // on each pass.
        char pattern[] = "/tmp/runedeep-damaged-XXXXXX";
        const fs::path dir = mkdtemp(pattern);
        const std::string file = (dir / "prefs.db").string();
        {
            SqlitePreferences before(file, SqlitePreferences::Writes::OnCaller);
            before.Set(GameGPS::ProfileKey,
                GameGPS::BuildBlob(DataState { 40, { { "gold", "77" }, { "isOverTut", "1" } } }));
        }
        c.damage(file);
        BootToHubOn(file);
        const std::string told = Notice();
        EXPECT_NE(told.find(c.told), std::string::npos) << told;
        ASSERT_NE(device->Damage(), nullptr);
        EXPECT_TRUE(fs::exists(device->Damage()->setAsideAs));
        EXPECT_NE(told.find(fs::path(device->Damage()->setAsideAs).filename().string()), std::string::npos)
            << "the player is told the name it is kept under";
        EXPECT_EQ(GameGPS::GetString("gold"), c.gold);
        // The notice goes when the player has read it; the game saves into the new file.
        ASSERT_NE(GameObject::Find("BtnNoticeOk"), nullptr);
        EXPECT_TRUE(EventSystem::Tap(GameObject::Find("BtnNoticeOk")));
        EXPECT_EQ(Notice(), "");
        EarnAndSave(1);
        EXPECT_EQ(Warning(), "");
        // The balance differs between a recovered profile and a new one, so the check is just that
        // some value was saved.
        EXPECT_FALSE(ProfileIn(file)["gold"].empty());
        Platform::UseMemoryServices();
        device.reset();
        fs::remove_all(dir);
    }
}
