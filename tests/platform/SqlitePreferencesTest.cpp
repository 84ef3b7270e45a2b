// The preferences file: writes in the background in the order they were made, failures that
// are reported and made good, damaged files set aside and recovered, a reader for tools that
// never writes.
#include "platform/Preferences.h"
#include "ScratchMount.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using Writes = SqlitePreferences::Writes;

namespace {
// A folder for one test, removed with all it holds when the object goes. Declare it before any
// preferences object that has a file in it: locals are destroyed in reverse order, so the file is
// closed before the folder is deleted.
class TempFolder {
public:
    TempFolder()
    {
        char pattern[] = "/tmp/runedeep-prefs-XXXXXX";
        root = mkdtemp(pattern);
    }
    ~TempFolder() { fs::remove_all(root); }
    std::string Path(const std::string& name) const { return (root / name).string(); }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(root))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    fs::path root;
};

// Reads without newline translation, so that files can be compared byte for byte. A file that
// cannot be opened gives an empty string, not an error.
std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// The 30000-byte profile is far larger than one 4096-byte page, so SQLite spreads it over a chain
// of about seven overflow pages, while the other three values fit in a leaf page. That is what
// lets a test damage the profile and leave the rest readable.
const std::map<std::string, std::string> Account { { "userID", "12" }, { "email", "a@b.c" },
    { "profile", std::string(30000, 'P') }, { "userToken", "tok" } };

// Writes the keys in the listed order, which differs from the map's own (email, profile, userID,
// userToken). The object is destroyed on return, so the caller is free to change the file's bytes.
// An ASSERT that fails here ends only this helper, not the test that called it.
void WriteAccount(const std::string& path)
{
    SqlitePreferences p(path, Writes::OnCaller);
    ASSERT_TRUE(p.IsOpen()) << p.Error();
    for (const char* key : { "userID", "email", "profile", "userToken" })
        p.Set(key, Account.at(key));
    ASSERT_TRUE(p.Flush());
}

// Pages of the file by what they hold, as SQLite's own page statistics name them.
std::vector<int> Pages(const std::string& path, const std::string& name, const std::string& type)
{
    sqlite3* db = nullptr;
    std::vector<int> pages;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* q = nullptr;
    // dbstat is there only if SQLite was built with it. Without it, or if the file cannot be read,
    // the statement stays null, the loop adds nothing and the list is empty, so at() in the
    // callers throws.
    sqlite3_prepare_v2(
        db, "SELECT pageno FROM dbstat WHERE name = ?1 AND pagetype = ?2 ORDER BY pageno;", -1, &q, nullptr);
    sqlite3_bind_text(q, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(q, 2, type.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(q) == SQLITE_ROW)
        pages.push_back(sqlite3_column_int(q, 0));
    sqlite3_finalize(q);
    sqlite3_close(db);
    return pages;
}

void Overwrite(const std::string& path, long at, const std::string& bytes)
{
    // Opening for both reading and writing keeps the existing contents; an output-only stream
    // would empty the file first.
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(at);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// SQLite numbers pages from 1, so page n begins at byte (n - 1) * 4096: page 3 begins at 8192. The
// value has to match the page size of the files under test, or the damage lands in the wrong
// place.
constexpr long PageSize = 4096;
}

TEST(SqlitePreferencesTest, BothWriteModesKeepEveryWriteAcrossReopen)
{
    for (Writes writes : { Writes::Background, Writes::OnCaller }) {
        SCOPED_TRACE(writes == Writes::Background ? "background" : "on the caller");
        TempFolder dir;
        const std::string path = dir.Path("prefs.db");
        {
            SqlitePreferences p(path, writes);
            ASSERT_TRUE(p.IsOpen()) << p.Error();
            EXPECT_EQ(p.Damage(), nullptr);
            p.Set("email", "a@b.c");
            p.Store("profile", std::string(50000, 'x'));
            // Fifty writes to one key check the order: if an earlier write overtook a later one,
            // the last value would not be 49.
            for (int i = 0; i < 50; ++i)
                p.Set("gold", std::to_string(i));
            p.Delete("email");
            // Quotes and a statement inside the value: it comes back unchanged only if values
            // reach SQLite as data and not as part of the SQL text.
            p.Set("quote", "it's \"fine\"; DROP TABLE prefs;");
            EXPECT_EQ(p.GetString("gold"), "49") << "reads see every write at once";
            EXPECT_TRUE(p.Flush());
            EXPECT_EQ(p.WriteProblem(), "");
        }
        SqlitePreferences p(path, writes);
        EXPECT_TRUE(p.GetString("profile") == std::string(50000, 'x'));
        EXPECT_EQ(p.GetString("gold"), "49");
        EXPECT_FALSE(p.HasKey("email"));
        EXPECT_EQ(p.GetString("quote"), "it's \"fine\"; DROP TABLE prefs;");
    }
}

TEST(SqlitePreferencesTest, AKilledWriterLeavesTheEntriesOfOneMomentOfTheWrites)
{
    // Each round writes "first" and then "second" with the same number: on disk, "second" may lag
    // "first" by one write, but never lead it, and both are whole numbers.
    TempFolder dir;
    const std::string path = dir.Path("prefs.db");
    for (int round = 0; round < 3; ++round) {
        // The fork comes after the last round's object was destroyed and before this round's is
        // opened in the parent, because an open SQLite connection must not be carried into a child
        // process.
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            SqlitePreferences p(path);
            for (long i = 0;; ++i) {
                p.Set("first", std::to_string(i) + std::string(2000, '.'));
                p.Set("second", std::to_string(i) + std::string(2000, '.'));
            }
        }
        usleep(30000 + round * 20000);
        kill(child, SIGKILL);
        int status = 0;
        // Waits until the child is really gone before the file is opened here, as its file locks
        // last as long as it does.
        waitpid(child, &status, 0);
        SqlitePreferences p(path);
        ASSERT_TRUE(p.IsOpen()) << p.Error();
        // stol stops at the first dot, so "17....." reads as 17. If the child died before its
        // first write was saved, both keys fall back to "0" and count as equal.
        long first = std::stol(p.GetString("first", "0"));
        long second = std::stol(p.GetString("second", "0"));
        EXPECT_TRUE(first == second || first == second + 1) << "first " << first << ", second " << second;
    }
}

TEST(SqlitePreferencesTest, AJournalLeftByACrashIsReplayedAndTheToolReadsItFromACopy)
{
    // A writer killed in the middle of a transaction leaves a journal that only a connection
    // that may write replays.
    TempFolder dir;
    const std::string path = dir.Path("prefs.db");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        // A one-page cache cannot hold the 200 rows of 9000 characters, about 1.8 MB, so SQLite
        // has to write unfinished pages into the database file before any commit. The rollback
        // journal then holds what is needed to undo them.
        sqlite3_exec(db,
            "PRAGMA journal_mode=DELETE; PRAGMA cache_size=1;"
            "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL);"
            "INSERT INTO prefs VALUES ('profile', 'old');"
            "BEGIN; UPDATE prefs SET value = 'new' WHERE key = 'profile';"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200)"
            " INSERT INTO prefs SELECT 'k' || i, printf('%.9000c', 'x') FROM n;",
            nullptr, nullptr, nullptr);
        // The child kills itself with the transaction still open, so neither a rollback nor a
        // close clears the journal away.
        kill(getpid(), SIGKILL);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(fs::exists(path + "-journal")) << "no journal was left to replay";
    const auto before = dir.Names();

    auto read = SqlitePreferences::ReadFile(path);
    EXPECT_EQ(read.state, SqlitePreferences::FileContents::State::Read) << read.error;
    EXPECT_EQ(read.entries, (std::map<std::string, std::string> { { "profile", "old" } }));
    EXPECT_EQ(dir.Names(), before) << "the tool replays the journal on a copy, never in the folder";

    SqlitePreferences p(path);
    ASSERT_TRUE(p.IsOpen()) << p.Error();
    EXPECT_EQ(p.Damage(), nullptr);
    EXPECT_EQ(p.GetString("profile"), "old");
    EXPECT_FALSE(p.HasKey("k1"));
}

TEST(SqlitePreferencesTest, ADamagedFileIsSetAsideWholeAndWhatReadsIsRecovered)
{
    struct Case {
        const char* name;
        std::function<void(const std::string&)> damage;
        std::set<std::string> recovered;
        // Holds the keys the report must name as lost. A file that is no database at all cannot
        // tell which keys it had, so there both sets are empty.
        std::set<std::string> lost;
        bool withJournal { false };
    };
    const std::set<std::string> all { "userID", "email", "profile", "userToken" };
    // The header case destroys the first 100 bytes, SQLite's file header, and leaves the rows
    // alone. The cut after five pages leaves 20480 bytes, too few for the 30000-byte profile,
    // while the small entries still lie in what remains.
    const Case cases[] = {
        { "header overwritten", [](const std::string& p) { Overwrite(p, 0, std::string(100, '\xff')); }, all,
            {} },
        { "index page damaged",
            [](const std::string& p) {
                // This page belongs to the index SQLite makes for the primary key. The values are
                // in the table's own pages, so all four entries can still be read.
                Overwrite(p, (Pages(p, "sqlite_autoindex_prefs_1", "leaf").at(0) - 1) * PageSize,
                    std::string(PageSize, 'Z'));
            },
            all, {} },
        { "a page of the profile damaged",
            [](const std::string& p) {
                // The third overflow page holds nothing but a middle piece of the profile. The
                // chain breaks there, while the leaf with the small entries is untouched.
                Overwrite(
                    p, (Pages(p, "prefs", "overflow").at(2) - 1) * PageSize, std::string(PageSize, 'Z'));
            },
            { "userID", "email", "userToken" }, { "profile" } },
        { "cut off after five pages", [](const std::string& p) { fs::resize_file(p, 5 * PageSize); },
            { "userID", "email", "userToken" }, { "profile" } },
        { "not a database at all",
            [](const std::string& p) { std::ofstream(p, std::ios::trunc) << std::string(9000, 'n'); }, {},
            {} },
        { "a page of the profile damaged, with a journal beside it",
            [](const std::string& p) {
                Overwrite(
                    p, (Pages(p, "prefs", "overflow").at(2) - 1) * PageSize, std::string(PageSize, 'Z'));
            },
            { "userID", "email", "userToken" }, { "profile" }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        const std::string path = dir.Path("prefs.db");
        if (c.withJournal) {
            // A copy taken while the game had the file open: the journal still holds the last
            // writes' pages.
            TempFolder live;
            SqlitePreferences p(live.Path("prefs.db"), Writes::OnCaller);
            for (const auto& [key, value] : Account)
                p.Set(key, value);
            p.Set("userToken", "tok");
            ASSERT_TRUE(fs::exists(live.Path("prefs.db-wal")));
            // Both files are copied while p is still open: when the last connection closes, SQLite
            // normally moves the journal's pages into the database and deletes the journal, and
            // there would be no -wal to copy.
            fs::copy_file(live.Path("prefs.db"), path);
            fs::copy_file(live.Path("prefs.db-wal"), path + "-wal");
        } else {
            WriteAccount(path);
        }
        c.damage(path);
        // Taken after the damage and before the open, since the file set aside has to equal the
        // damaged one, not the sound one.
        const std::string damagedBytes = Bytes(path);
        const std::string damagedJournal = c.withJournal ? Bytes(path + "-wal") : "";

        std::string setAside;
        {
            SqlitePreferences p(path);
            ASSERT_TRUE(p.IsOpen()) << p.Error();
            ASSERT_NE(p.Damage(), nullptr);
            const PreferencesDamage& d = *p.Damage();
            EXPECT_FALSE(d.reason.empty());
            setAside = d.setAsideAs;
            ASSERT_EQ(fs::path(setAside).parent_path(), dir.root);
            EXPECT_EQ(fs::path(setAside).filename().string().rfind("prefs.db.damaged-", 0), 0u) << setAside;
            EXPECT_TRUE(Bytes(setAside) == damagedBytes) << "the damaged file is kept as it was";
            if (c.withJournal) {
                EXPECT_TRUE(Bytes(setAside + "-wal") == damagedJournal)
                    << "its journal goes with it: " << Bytes(setAside + "-wal").size() << " bytes of "
                    << damagedJournal.size();
            }
            EXPECT_EQ(std::set<std::string>(d.recovered.begin(), d.recovered.end()), c.recovered);
            EXPECT_EQ(std::set<std::string>(d.lost.begin(), d.lost.end()), c.lost);
            if (c.recovered.count("profile")) {
                EXPECT_EQ(d.recovered.front(), "profile") << "the profile is recovered first";
            }
            for (const auto& key : c.recovered)
                EXPECT_EQ(p.GetString(key), Account.at(key)) << key;
            p.Set("after", "1");
        }
        auto fresh = SqlitePreferences::ReadFile(path);
        ASSERT_EQ(fresh.state, SqlitePreferences::FileContents::State::Read) << fresh.error;
        for (const auto& key : c.recovered)
            EXPECT_EQ(fresh.entries[key], Account.at(key)) << key;
        EXPECT_EQ(fresh.entries["after"], "1") << "the new file takes writes";
        // The next start finds a sound file and sets nothing more aside.
        SqlitePreferences again(path);
        EXPECT_EQ(again.Damage(), nullptr);
    }
}

TEST(SqlitePreferencesTest, TheToolReaderNeverWrites)
{
    TempFolder dir;
    using State = SqlitePreferences::FileContents::State;
    EXPECT_EQ(SqlitePreferences::ReadFile(dir.Path("prefs.db")).state, State::Missing);

    std::ofstream(dir.Path("empty.db"));
    auto empty = SqlitePreferences::ReadFile(dir.Path("empty.db"));
    EXPECT_EQ(empty.state, State::Read) << empty.error;
    EXPECT_TRUE(empty.entries.empty());
    EXPECT_EQ(fs::file_size(dir.Path("empty.db")), 0u) << "an empty file is not made a database";

    WriteAccount(dir.Path("prefs.db"));
    auto good = SqlitePreferences::ReadFile(dir.Path("prefs.db"));
    EXPECT_EQ(good.state, State::Read) << good.error;
    EXPECT_EQ(good.entries, Account);

    Overwrite(dir.Path("prefs.db"), (Pages(dir.Path("prefs.db"), "prefs", "overflow").at(1) - 1) * PageSize,
        std::string(PageSize, 'Z'));
    // Names and bytes are recorded after the damage, so that they show whether the read itself
    // changed anything.
    const auto before = dir.Names();
    const std::string bytes = Bytes(dir.Path("prefs.db"));
    auto damaged = SqlitePreferences::ReadFile(dir.Path("prefs.db"));
    EXPECT_EQ(damaged.state, State::Damaged);
    EXPECT_FALSE(damaged.error.empty());
    EXPECT_EQ(dir.Names(), before) << "nothing is set aside or added";
    EXPECT_TRUE(Bytes(dir.Path("prefs.db")) == bytes);
}

TEST(SqlitePreferencesTest, AFullDiskFailsTheWritesUntilSpaceIsFreedThenNothingIsLost)
{
    for (Writes writes : { Writes::Background, Writes::OnCaller }) {
        SCOPED_TRACE(writes == Writes::Background ? "background" : "on the caller");
        ScratchMount disk(1024 * 1024);
        if (!disk.Mounted())
            GTEST_SKIP() << disk.Why();
        const std::string path = disk.Path("prefs.db");
        {
            SqlitePreferences p(path, writes);
            ASSERT_TRUE(p.IsOpen()) << p.Error();
            p.Store("profile", std::string(100000, 'a'));
            ASSERT_TRUE(p.Flush());
            ASSERT_TRUE(disk.Fill());
            p.Store("profile", std::string(120000, 'b'));
            p.Set("userID", "7");
            EXPECT_FALSE(p.Flush());
            EXPECT_EQ(p.WriteProblem(), "the disk is full");
            EXPECT_EQ(p.GetString("profile"), std::string(120000, 'b'))
                << "the game goes on with what it wrote";
            p.Set("gold", "5");
            EXPECT_FALSE(p.Flush()) << "still full: the next write fails as well";
            EXPECT_EQ(p.WriteProblem(), "the disk is full");

            disk.Free();
            // Only "email" is new here, yet this one successful Flush must also bring "profile",
            // "userID" and "gold" to the disk, which the reading at the end checks.
            p.Set("email", "a@b.c");
            EXPECT_TRUE(p.Flush());
            EXPECT_EQ(p.WriteProblem(), "");
            std::error_code ec;
            auto journal = fs::file_size(path + "-wal", ec);
            EXPECT_LE(ec ? 0 : journal, static_cast<std::uintmax_t>(SqlitePreferences::JournalLimit));
        }
        auto file = SqlitePreferences::ReadFile(path);
        ASSERT_EQ(file.state, SqlitePreferences::FileContents::State::Read) << file.error;
        EXPECT_TRUE(file.entries["profile"] == std::string(120000, 'b'));
        EXPECT_EQ(file.entries["userID"], "7");
        EXPECT_EQ(file.entries["gold"], "5");
        EXPECT_EQ(file.entries["email"], "a@b.c");
    }
}

TEST(SqlitePreferencesTest, AReadOnlyFileFailsTheWritesUntilWritableAgainThenNothingIsLost)
{
    ScratchMount disk(2 * 1024 * 1024);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Why();
    const std::string path = disk.Path("prefs.db");
    {
        SqlitePreferences p(path, Writes::OnCaller);
        p.Set("profile", "old");
    }
    {
        ASSERT_TRUE(disk.BindReadOnly(path));
        SqlitePreferences p(path);
        ASSERT_TRUE(p.IsOpen()) << p.Error();
        EXPECT_EQ(p.GetString("profile"), "old");
        EXPECT_EQ(p.WriteProblem(), "the save file is read-only") << "said before the first save";
        p.Set("profile", "new");
        EXPECT_FALSE(p.Flush());
        EXPECT_EQ(p.WriteProblem(), "the save file is read-only");
        EXPECT_EQ(p.GetString("profile"), "new");

        // The same object stays open across the change: it has to write again without a reopen,
        // and to save "new", whose own Flush failed, along with "gold".
        ASSERT_TRUE(disk.Unbind(path));
        p.Set("gold", "9");
        EXPECT_TRUE(p.Flush());
        EXPECT_EQ(p.WriteProblem(), "");
    }
    auto file = SqlitePreferences::ReadFile(path);
    EXPECT_EQ(file.entries["profile"], "new");
    EXPECT_EQ(file.entries["gold"], "9");
}

TEST(SqlitePreferencesTest, TheToolReaderReadsFromAReadOnlyMount)
{
    ScratchMount disk(1024 * 1024);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Why();
    WriteAccount(disk.Path("prefs.db"));
    // On this mount the reader can create nothing beside the database, neither a copy nor a -wal
    // or -shm file, and it still has to return the whole account.
    ASSERT_TRUE(disk.SetReadOnly(true));
    auto file = SqlitePreferences::ReadFile(disk.Path("prefs.db"));
    EXPECT_EQ(file.state, SqlitePreferences::FileContents::State::Read) << file.error;
    EXPECT_EQ(file.entries, Account);
}
