#include "platform/Preferences.h"

#include "platform/Log.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>
#include <utility>

namespace fs = std::filesystem;

bool PreferencesDamage::Recovered(const std::string& key) const
{
    return std::find(recovered.begin(), recovered.end(), key) != recovered.end();
}

std::optional<std::string> MemoryPreferences::Get(const std::string& key) const
{
    auto it = entries.find(key);
    if (it == entries.end())
        return std::nullopt;
    return it->second;
}

void MemoryPreferences::Set(const std::string& key, const std::string& value)
{
    entries[key] = value;
}

void MemoryPreferences::Delete(const std::string& key)
{
    entries.erase(key);
}

namespace {
constexpr const char* TableSql
    = "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL);";
constexpr const char* UpsertSql
    = "INSERT INTO prefs (key, value) VALUES (?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value;";
constexpr const char* DeleteSql = "DELETE FROM prefs WHERE key = ?1;";
// The profile goes first wherever entries are read back or written anew: it is what a player
// would miss most.
constexpr const char* FirstKey = "profile";
// A preferences file holds a few entries of tens of kilobytes; a damaged one far beyond that is
// not read into memory whole.
constexpr std::uintmax_t MaxImageBytes = 256ull * 1024 * 1024;

struct Failure {
    int code { SQLITE_OK };
    std::string message;
    explicit operator bool() const { return code != SQLITE_OK; }
};

Failure FailureOf(sqlite3* db, int code)
{
    return { code, db ? sqlite3_errmsg(db) : sqlite3_errstr(code) };
}

// The file is damaged rather than out of reach: set it aside and recover it.
bool IsDamage(int code)
{
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// What a player is told when writes do not reach the file.
std::string Describe(int code)
{
    switch (code & 0xff) {
    case SQLITE_FULL:
        return "the disk is full";
    case SQLITE_READONLY:
        return "the save file is read-only";
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return "the save file may not be written";
    case SQLITE_CANTOPEN:
        return "the save file cannot be opened";
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return "the save file is damaged";
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return "another program holds the save file";
    case SQLITE_IOERR:
        return "the disk reports an error";
    default:
        return sqlite3_errstr(code);
    }
}

Failure Exec(sqlite3* db, const char* sql)
{
    char* msg = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &msg);
    Failure f;
    if (rc != SQLITE_OK) {
        f = { sqlite3_extended_errcode(db), msg ? msg : sqlite3_errstr(rc) };
        if (f.code == SQLITE_OK)
            f.code = rc;
    }
    sqlite3_free(msg);
    return f;
}

struct Statement {
    sqlite3_stmt* stmt { nullptr };
    int rc { SQLITE_OK };
    Statement(sqlite3* db, const char* sql) { rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr); }
    ~Statement() { sqlite3_finalize(stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
};

std::string ColumnText(sqlite3_stmt* stmt, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(stmt, column)));
}

void Close(sqlite3*& db)
{
    if (db)
        sqlite3_close_v2(db);
    db = nullptr;
}

// Opens the file for the game: WAL journal with full sync, so that a committed write survives a
// crash and a torn one is rolled back, and a journal cut back after each checkpoint.
sqlite3* OpenForWriting(const std::string& path, Failure& failure)
{
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(
        path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        failure = FailureOf(db, rc);
        Close(db);
        return nullptr;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 5000);
    const std::string limit
        = "PRAGMA journal_size_limit=" + std::to_string(SqlitePreferences::JournalLimit) + ";";
    for (const char* sql :
        { "PRAGMA journal_mode=WAL;", "PRAGMA synchronous=FULL;", limit.c_str(), TableSql })
        if ((failure = Exec(db, sql))) {
            Close(db);
            return nullptr;
        }
    return db;
}

// Every entry of an open file. A file whose structure does not check out counts as damaged
// even when the entries happen to read, since writing on into it could lose them.
Failure ReadEntries(sqlite3* db, std::map<std::string, std::string>& out)
{
    {
        Statement check(db, "PRAGMA quick_check;");
        if (check.rc != SQLITE_OK)
            return FailureOf(db, sqlite3_extended_errcode(db));
        int rc = sqlite3_step(check.stmt);
        if (rc != SQLITE_ROW)
            return FailureOf(db, sqlite3_extended_errcode(db));
        std::string verdict = ColumnText(check.stmt, 0);
        if (verdict != "ok")
            return { SQLITE_CORRUPT, verdict.substr(0, 300) };
    }
    Statement all(db, "SELECT key, value FROM prefs;");
    if (all.rc != SQLITE_OK)
        return FailureOf(db, sqlite3_extended_errcode(db));
    int rc;
    while ((rc = sqlite3_step(all.stmt)) == SQLITE_ROW)
        out[ColumnText(all.stmt, 0)] = ColumnText(all.stmt, 1);
    if (rc != SQLITE_DONE)
        return FailureOf(db, sqlite3_extended_errcode(db));
    return {};
}

std::string Stamp()
{
    std::time_t now = std::time(nullptr);
    std::tm tm {};
    localtime_r(&now, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &tm);
    return text;
}

// A first page header for a file whose own header is gone: the layout every file of this game
// has, with the page count left for SQLite to take from the file's size.
void WriteHeader(std::vector<unsigned char>& image, unsigned pageSize)
{
    unsigned char h[100] = {};
    std::memcpy(h, "SQLite format 3", 16);
    h[16] = static_cast<unsigned char>(pageSize == 65536 ? 0 : pageSize >> 8);
    h[17] = static_cast<unsigned char>(pageSize == 65536 ? 1 : pageSize & 0xff);
    h[18] = 1; // read as a rollback-journal file: the image is read in memory, without its WAL
    h[19] = 1;
    h[21] = 64;
    h[22] = 32;
    h[23] = 32;
    auto put = [&h](int at, unsigned value) {
        h[at] = static_cast<unsigned char>(value >> 24);
        h[at + 1] = static_cast<unsigned char>(value >> 16);
        h[at + 2] = static_cast<unsigned char>(value >> 8);
        h[at + 3] = static_cast<unsigned char>(value);
    };
    put(40, 1); // schema cookie
    put(44, 4); // schema format
    put(56, 1); // UTF-8
    put(96, static_cast<unsigned>(SQLITE_VERSION_NUMBER));
    std::copy(std::begin(h), std::end(h), image.begin());
}

// Reads what can still be read from a damaged file: the profile first, then the table in both
// directions, then every key its index names, each on its own, so that one bad page costs only
// the entries stored on it.
class Salvage {
public:
    explicit Salvage(const std::string& file)
        : path(file)
    {
    }
    ~Salvage() { Close(db); }
    Salvage(const Salvage&) = delete;
    Salvage& operator=(const Salvage&) = delete;

    std::vector<std::pair<std::string, std::string>> entries;
    std::vector<std::string> lost;

    void Run()
    {
        if (!OpenFile() && !OpenWithNewHeader())
            return;
        ReadKey(FirstKey);
        Scan("SELECT key, value FROM prefs;");
        Scan("SELECT key, value FROM prefs ORDER BY rowid DESC;");
        std::vector<std::pair<std::string, sqlite3_int64>> named;
        for (const char* sql : { "SELECT key, rowid FROM prefs ORDER BY key;",
                 "SELECT key, rowid FROM prefs ORDER BY key DESC;" }) {
            Statement q(db, sql);
            while (q.rc == SQLITE_OK && sqlite3_step(q.stmt) == SQLITE_ROW)
                named.emplace_back(ColumnText(q.stmt, 0), sqlite3_column_int64(q.stmt, 1));
        }
        for (const auto& [key, rowid] : named) {
            if (Have(key))
                continue;
            Statement q(db, "SELECT value FROM prefs WHERE rowid = ?1;");
            sqlite3_bind_int64(q.stmt, 1, rowid);
            if (q.rc == SQLITE_OK && sqlite3_step(q.stmt) == SQLITE_ROW
                && sqlite3_column_type(q.stmt, 0) == SQLITE_TEXT)
                Add(key, ColumnText(q.stmt, 0));
            else
                ReadKey(key);
            if (!Have(key) && std::find(lost.begin(), lost.end(), key) == lost.end())
                lost.push_back(key);
        }
    }

private:
    bool Usable()
    {
        Statement q(db, "SELECT rootpage FROM sqlite_schema WHERE name = 'prefs';");
        return q.rc == SQLITE_OK && sqlite3_step(q.stmt) == SQLITE_ROW;
    }

    void Tolerant()
    {
        // Reads a file whose header claims more pages than it has (a cut-off file) as far as
        // it goes, where SQLite would otherwise refuse it whole. Nothing is written.
        Exec(db, "PRAGMA writable_schema=ON;");
    }

    bool OpenFile()
    {
        std::string uri = "file:" + path + "?mode=ro";
        if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) != SQLITE_OK) {
            Close(db);
            return false;
        }
        Tolerant();
        if (Usable())
            return true;
        Close(db);
        return false;
    }

    bool OpenWithNewHeader()
    {
        std::error_code ec;
        auto size = fs::file_size(path, ec);
        if (ec || size < 512 || size > MaxImageBytes)
            return false;
        std::ifstream in(path, std::ios::binary);
        image.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (image.size() < 512)
            return false;
        for (unsigned pageSize : { 4096u, 1024u, 2048u, 8192u, 16384u, 32768u, 65536u, 512u }) {
            if (image.size() < pageSize)
                continue;
            WriteHeader(image, pageSize);
            if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
                Close(db);
                return false;
            }
            if (sqlite3_deserialize(db, "main", image.data(), static_cast<sqlite3_int64>(image.size()),
                    static_cast<sqlite3_int64>(image.size()), SQLITE_DESERIALIZE_READONLY)
                == SQLITE_OK) {
                Tolerant();
                if (Usable())
                    return true;
            }
            Close(db);
        }
        return false;
    }

    bool Have(const std::string& key) const
    {
        return std::any_of(entries.begin(), entries.end(), [&](const auto& e) { return e.first == key; });
    }

    void Add(const std::string& key, std::string value)
    {
        if (!Have(key))
            entries.emplace_back(key, std::move(value));
    }

    void ReadKey(const std::string& key)
    {
        Statement q(db, "SELECT value FROM prefs WHERE key = ?1;");
        sqlite3_bind_text(q.stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        if (q.rc == SQLITE_OK && sqlite3_step(q.stmt) == SQLITE_ROW
            && sqlite3_column_type(q.stmt, 0) == SQLITE_TEXT)
            Add(key, ColumnText(q.stmt, 0));
    }

    void Scan(const char* sql)
    {
        Statement q(db, sql);
        while (q.rc == SQLITE_OK && sqlite3_step(q.stmt) == SQLITE_ROW)
            if (sqlite3_column_type(q.stmt, 0) == SQLITE_TEXT
                && sqlite3_column_type(q.stmt, 1) == SQLITE_TEXT)
                Add(ColumnText(q.stmt, 0), ColumnText(q.stmt, 1));
    }

    std::string path;
    sqlite3* db { nullptr };
    // The file's bytes with a new header, while a connection reads them.
    std::vector<unsigned char> image;
};
}

namespace {
SqlitePreferences::FileContents ContentsOf(const Failure& failure, std::map<std::string, std::string> entries)
{
    using State = SqlitePreferences::FileContents::State;
    SqlitePreferences::FileContents out;
    if (failure && failure.message.rfind("no such table", 0) == 0) {
        // A file that is a database without the preferences table holds no entries.
        out.state = State::Read;
    } else if (failure) {
        out.state = IsDamage(failure.code) ? State::Damaged : State::Unreadable;
        out.error = failure.message;
    } else {
        out.state = State::Read;
        out.entries = std::move(entries);
    }
    return out;
}

// Reads the file without ever writing: no journal mode is set, no table made, no journal
// replayed.
SqlitePreferences::FileContents ReadInPlace(const std::string& file, Failure& failure)
{
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
        SqlitePreferences::FileContents out;
        out.error = "no preferences file " + file;
        return out;
    }
    auto read = [&](const std::string& uri, std::map<std::string, std::string>& into) {
        sqlite3* db = nullptr;
        int rc = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        Failure f = rc == SQLITE_OK ? ReadEntries(db, into) : FailureOf(db, rc);
        Close(db);
        return f;
    };
    std::map<std::string, std::string> entries;
    failure = read("file:" + file + "?mode=ro", entries);
    if (failure && (failure.code & 0xff) == SQLITE_CANTOPEN) {
        // A WAL file on a read-only mount cannot get its shared index; without a journal beside
        // it, the file alone holds every committed entry and reads as it is.
        auto wal = fs::file_size(file + "-wal", ec);
        if (ec || wal == 0) {
            entries.clear();
            failure = read("file:" + file + "?immutable=1", entries);
        }
    }
    return ContentsOf(failure, std::move(entries));
}

// The read-only reading failed only because a journal waits to be replayed.
bool NeedsWriter(const std::string& file, const Failure& failure)
{
    std::error_code ec;
    return (failure.code & 0xff) == SQLITE_READONLY || fs::exists(file + "-journal", ec)
        || fs::exists(file + "-wal", ec);
}
}

// Takes the newest value of every changed entry and commits them together, on its own thread
// (or on the caller's). A failed commit keeps its entries for the next attempt, behind any
// newer value the game wrote meanwhile. The game's log is not shared between threads, so the
// lines the writer has to say wait in `notes` until the owner's thread writes them.
class SqlitePreferences::Writer {
public:
    using Value = std::shared_ptr<const std::string>;
    // How long a write may wait before the writer takes it up.
    static constexpr std::chrono::milliseconds LookInterval { 20 };
    using Batch = std::map<std::string, Value>;

    Writer(std::string file, sqlite3* connection, Writes mode)
        : path(std::move(file))
        , db(connection)
        , writes(mode)
    {
        if (db && sqlite3_db_readonly(db, "main") == 1) {
            problem = Describe(SQLITE_READONLY);
            notes.emplace_back(Log::Level::Error,
                "Preferences: " + path
                    + " is read-only; the game goes on, and its saves are tried again each time");
        }
        if (writes == Writes::Background)
            thread = std::thread([this] { Run(); });
    }

    ~Writer()
    {
        Flush();
        if (thread.joinable()) {
            {
                std::lock_guard lock(mutex);
                stop = true;
            }
            wakeUp.notify_one();
            thread.join();
        }
        Finalize();
        Close(db);
    }

    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    void Submit(const std::string& key, Value value)
    {
        if (writes == Writes::OnCaller) {
            pending[key] = std::move(value);
            RunOnce();
            return;
        }
        // No wake-up call: waking a sleeping thread costs the game's thread more than the whole
        // rest of a save, so the writer looks for work on its own every few milliseconds.
        std::lock_guard lock(mutex);
        pending[key] = std::move(value);
        wake = true;
    }

    // Writes entries now, on the caller's thread, before the writer thread has anything to do
    // (a recovered file's entries).
    bool WriteNow(Batch batch)
    {
        Failure failure;
        bool ok = Commit(batch, failure);
        std::lock_guard lock(mutex);
        Settle(std::move(batch), ok, failure);
        return ok;
    }

    bool Flush()
    {
        if (writes == Writes::OnCaller) {
            if (!pending.empty())
                RunOnce();
            return problem.empty();
        }
        std::unique_lock lock(mutex);
        if (pending.empty() && !busy)
            return problem.empty();
        wake = true;
        const unsigned long long target = started + 1;
        wakeUp.notify_one();
        settled.wait(lock, [&] { return (pending.empty() && !busy) || finished >= target; });
        return problem.empty();
    }

    std::string Problem() const
    {
        std::lock_guard lock(mutex);
        return problem;
    }

    void NoteProblem(const std::string& words)
    {
        std::lock_guard lock(mutex);
        problem = words;
    }

    std::vector<std::pair<Log::Level, std::string>> TakeNotes() const
    {
        std::lock_guard lock(mutex);
        return std::exchange(notes, {});
    }

private:
    void Run()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            wakeUp.wait_for(lock, LookInterval, [&] { return stop || (wake && !pending.empty()); });
            if (!stop && !(wake && !pending.empty()))
                continue;
            if (stop)
                return;
            Batch batch;
            batch.swap(pending);
            wake = false;
            busy = true;
            ++started;
            lock.unlock();
            Failure failure;
            bool ok = Commit(batch, failure);
            lock.lock();
            Settle(std::move(batch), ok, failure);
            busy = false;
            finished = started;
            settled.notify_all();
        }
    }

    void RunOnce()
    {
        Batch batch;
        batch.swap(pending);
        Failure failure;
        bool ok = Commit(batch, failure);
        std::lock_guard lock(mutex);
        Settle(std::move(batch), ok, failure);
    }

    // With the lock held: the outcome of one commit.
    void Settle(Batch batch, bool ok, const Failure& failure)
    {
        if (ok) {
            if (!problem.empty())
                notes.emplace_back(Log::Level::Info, "Preferences: writes reach " + path + " again");
            problem.clear();
            return;
        }
        for (auto& [key, value] : batch)
            pending.emplace(key, std::move(value)); // a newer value already waiting stays
        std::string words = Describe(failure.code);
        if (words != problem)
            notes.emplace_back(Log::Level::Error,
                "Preferences: cannot write " + std::to_string(pending.size()) + " entries to " + path + ": "
                    + failure.message + " (code " + std::to_string(failure.code)
                    + "); they are kept in memory and written with the next save");
        problem = words;
    }

    void Finalize()
    {
        sqlite3_finalize(upsert);
        sqlite3_finalize(erase);
        upsert = erase = nullptr;
    }

    // On the writer's thread, without the lock.
    bool Commit(const Batch& batch, Failure& failure)
    {
        if (batch.empty())
            return true;
        if (!db && !(db = OpenForWriting(path, failure)))
            return false;
        // Any failure rolls back, so the file keeps the entries of the last commit.
        auto fail = [&](Failure f) {
            failure = std::move(f);
            Reset();
            return false;
        };
        if (!upsert
            && (sqlite3_prepare_v3(db, UpsertSql, -1, SQLITE_PREPARE_PERSISTENT, &upsert, nullptr)
                    != SQLITE_OK
                || sqlite3_prepare_v3(db, DeleteSql, -1, SQLITE_PREPARE_PERSISTENT, &erase, nullptr)
                    != SQLITE_OK))
            return fail(FailureOf(db, sqlite3_extended_errcode(db)));
        if (Failure f = Exec(db, "BEGIN IMMEDIATE;"))
            return fail(std::move(f));
        for (const auto& [key, value] : batch) {
            sqlite3_stmt* stmt = value ? upsert : erase;
            sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
            if (value)
                sqlite3_bind_text(stmt, 2, value->data(), static_cast<int>(value->size()), SQLITE_STATIC);
            Failure stepped;
            if (sqlite3_step(stmt) != SQLITE_DONE)
                stepped = FailureOf(db, sqlite3_extended_errcode(db));
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
            if (stepped)
                return fail(std::move(stepped));
        }
        if (Failure f = Exec(db, "COMMIT;"))
            return fail(std::move(f));
        // The committed pages move into the file now, so that the journal starts over at the
        // next save; when it has grown anyway it is cut back.
        int logFrames = 0;
        int moved = 0;
        sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logFrames, &moved);
        std::error_code ec;
        auto walSize = fs::file_size(path + "-wal", ec);
        if (!ec && walSize > static_cast<std::uintmax_t>(JournalLimit))
            sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        return true;
    }

    // After a failure: the transaction is rolled back, the journal is cut back to free what it
    // holds on a full disk, and the next attempt opens the file afresh, so that a file that has
    // become writable again (permissions, a remount) is seen as such.
    void Reset()
    {
        if (!db)
            return;
        if (!sqlite3_get_autocommit(db))
            Exec(db, "ROLLBACK;");
        sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        Finalize();
        Close(db);
    }

    const std::string path;
    sqlite3* db { nullptr };
    sqlite3_stmt* upsert { nullptr };
    sqlite3_stmt* erase { nullptr };
    const Writes writes;
    std::thread thread;

    mutable std::mutex mutex;
    std::condition_variable wakeUp;
    std::condition_variable settled;
    Batch pending;
    bool wake { false };
    bool stop { false };
    bool busy { false };
    unsigned long long started { 0 };
    unsigned long long finished { 0 };
    std::string problem;
    mutable std::vector<std::pair<Log::Level, std::string>> notes;
};

namespace {
void WriteNotes(const SqlitePreferences::Writer* writer);
}

SqlitePreferences::SqlitePreferences(const std::string& filePath, Writes writes)
    : path(filePath)
{
    // The file is read through a read-only connection first: a connection that may write
    // would, on closing, fold the journal into a damaged file and delete it.
    Failure failure;
    FileContents contents = ReadInPlace(path, failure);
    if (contents.state == FileContents::State::Damaged) {
        SetAsideAndRecover(contents.error, writes);
        return;
    }
    sqlite3* db = OpenForWriting(path, failure);
    if (db && contents.state != FileContents::State::Read) {
        // A new file, or a journal left by a crash that only a connection that may write
        // replays: the entries are read through that connection.
        std::map<std::string, std::string> read;
        failure = ReadEntries(db, read);
        if (!failure)
            contents.entries = std::move(read);
    }
    if (failure && IsDamage(failure.code)) {
        // Closing must not fold the journal into the damaged file.
        if (db)
            sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        Close(db);
        SetAsideAndRecover(failure.message, writes);
        return;
    }
    if (failure) {
        Close(db);
        error = failure.message;
        Log::Error("Preferences: cannot open {}: {}; keeping preferences in memory only", path, error);
        return;
    }
    for (auto& [key, value] : contents.entries)
        entries[key] = std::make_shared<const std::string>(std::move(value));
    opened = true;
    writer = std::make_unique<Writer>(path, db, writes);
    WriteNotes(writer.get());
}

SqlitePreferences::~SqlitePreferences()
{
    if (!writer)
        return;
    writer->Flush();
    WriteNotes(writer.get());
    writer.reset();
}

void SqlitePreferences::SetAsideAndRecover(const std::string& reason, Writes writes)
{
    damage = PreferencesDamage {};
    damage->reason = reason;
    std::string aside = path + ".damaged-" + Stamp();
    for (int n = 2; fs::exists(aside) || fs::exists(aside + "-wal"); ++n)
        aside = path + ".damaged-" + Stamp() + "-" + std::to_string(n);
    std::error_code ec;
    fs::rename(path, aside, ec);
    if (ec) {
        // Nothing may be lost: the damaged file stays where it is and is never written to; what
        // reads is used in memory and the player is told that nothing is being saved.
        Log::Error("Preferences: {} is damaged ({}) and cannot be moved aside: {}; keeping preferences in "
                   "memory only",
            path, reason, ec.message());
        Salvage salvage(path);
        salvage.Run();
        for (auto& [key, value] : salvage.entries) {
            damage->recovered.push_back(key);
            entries[key] = std::make_shared<const std::string>(std::move(value));
        }
        damage->lost = salvage.lost;
        stuck = "the save file is damaged and cannot be replaced";
        error = "damaged and cannot be moved aside: " + ec.message();
        return;
    }
    for (const char* journal : { "-wal", "-shm" })
        if (fs::exists(path + journal))
            fs::rename(path + journal, aside + journal, ec);
    damage->setAsideAs = aside;

    Salvage salvage(aside);
    salvage.Run();
    damage->lost = salvage.lost;
    // The profile is written on its own first, so that it is safe even when the rest is not.
    std::stable_partition(
        salvage.entries.begin(), salvage.entries.end(), [](const auto& e) { return e.first == FirstKey; });
    Writer::Batch first;
    Writer::Batch rest;
    for (auto& [key, value] : salvage.entries) {
        damage->recovered.push_back(key);
        auto shared = std::make_shared<const std::string>(std::move(value));
        entries[key] = shared;
        (key == FirstKey ? first : rest)[key] = shared;
    }
    Failure failure;
    sqlite3* fresh = OpenForWriting(path, failure);
    writer = std::make_unique<Writer>(path, fresh, writes);
    if (!fresh)
        writer->NoteProblem(Describe(failure.code));
    opened = true;
    writer->WriteNow(std::move(first));
    writer->WriteNow(std::move(rest));
    std::string kept;
    for (const auto& key : damage->recovered)
        kept += (kept.empty() ? "" : ", ") + key;
    std::string gone;
    for (const auto& key : damage->lost)
        gone += (gone.empty() ? "" : ", ") + key;
    Log::Error("Preferences: {} was damaged ({}); it is kept as {}; recovered: {}; lost: {}", path, reason,
        aside, kept.empty() ? "nothing" : kept, gone.empty() ? "nothing known" : gone);
    WriteNotes(writer.get());
}

std::optional<std::string> SqlitePreferences::Get(const std::string& key) const
{
    auto it = entries.find(key);
    if (it == entries.end())
        return std::nullopt;
    return *it->second;
}

void SqlitePreferences::Submit(const std::string& key, std::shared_ptr<const std::string> value)
{
    if (value)
        entries[key] = value;
    else
        entries.erase(key);
    if (!writer)
        return;
    writer->Submit(key, std::move(value));
    WriteNotes(writer.get());
}

void SqlitePreferences::Set(const std::string& key, const std::string& value)
{
    Submit(key, std::make_shared<const std::string>(value));
}

void SqlitePreferences::Store(const std::string& key, std::string value)
{
    Submit(key, std::make_shared<const std::string>(std::move(value)));
}

void SqlitePreferences::Delete(const std::string& key)
{
    if (!entries.count(key))
        return;
    Submit(key, nullptr);
}

bool SqlitePreferences::Flush()
{
    if (!writer)
        return true;
    bool ok = writer->Flush();
    WriteNotes(writer.get());
    return ok;
}

std::string SqlitePreferences::WriteProblem() const
{
    if (!writer)
        return stuck;
    WriteNotes(writer.get());
    return writer->Problem();
}

namespace {
void WriteNotes(const SqlitePreferences::Writer* writer)
{
    for (auto& [level, line] : writer->TakeNotes())
        Log::Write(level, line);
}
}

SqlitePreferences::FileContents SqlitePreferences::ReadFile(const std::string& file)
{
    Failure failure;
    FileContents out = ReadInPlace(file, failure);
    if (out.state != FileContents::State::Unreadable || !NeedsWriter(file, failure))
        return out;
    // A journal left by a crash is replayed only by a connection that may write. The folder is
    // never written to: the file and its journal are read from a copy of their own.
    char pattern[] = "/tmp/runedeep-read-XXXXXX";
    const char* scratch = mkdtemp(pattern);
    if (!scratch)
        return out;
    const fs::path copy = fs::path(scratch) / "prefs.db";
    std::error_code ec;
    fs::copy_file(file, copy, ec);
    if (!ec && fs::exists(file + "-wal"))
        fs::copy_file(file + "-wal", copy.string() + "-wal", ec);
    if (!ec) {
        Failure opened;
        sqlite3* db = OpenForWriting(copy.string(), opened);
        std::map<std::string, std::string> entries;
        Failure read = db ? ReadEntries(db, entries) : opened;
        Close(db);
        out = ContentsOf(read, std::move(entries));
    }
    fs::remove_all(scratch, ec);
    return out;
}
