/*
 * Runs SQL on one SQLite database and hands rows back as text or null. Opening creates the file
 * privately first, then sets the connection's modes. Parameterised statements go through Exec,
 * which takes them from a cache of prepared statements that lives as long as the connection;
 * scripts bypass that cache. Failures leave as SqlError, with flags that tell a duplicate key and
 * a lost connection from other errors.
 */
#include "SqliteConnection.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

namespace {

// The file holds password hashes and session keys: it is made readable by its owner only, in a
// folder of the owner's only when the folder is new. SQLite gives its journal and WAL files the
// mode of the database file.
void CreatePrivately(const std::string& path)
{
    if (path.empty() || path == ":memory:" || path.rfind("file:", 0) == 0)
        return;
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path folder = fs::path(path).parent_path();
    if (!folder.empty() && !fs::exists(folder, ec) && fs::create_directories(folder, ec))
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
    // O_EXCL makes this fail on an existing file, which so keeps its mode and content. Errors are
    // ignored here because the open by SQLite that follows reports a path that cannot be used.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
}

} // namespace

SqliteConnection::SqliteConnection(const std::string& path, const std::string& synchronous)
{
    CreatePrivately(path);
    // NOMUTEX turns off SQLite's own locking of the handle, so only one thread at a time may use a
    // connection.
    const int rc = sqlite3_open_v2(
        path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        std::string what
            = "SqliteConnection: cannot open " + path + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        // A failed open can still leave a handle that has to be closed; closing null does nothing.
        sqlite3_close(db);
        db = nullptr;
        throw SqlError(what, false, true);
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 10000);
    // The mode names were checked against a fixed list by the config, so this text holds no
    // outside input.
    ExecScript("PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON; PRAGMA synchronous=" + synchronous + ";");
}

SqliteConnection::~SqliteConnection()
{
    // Statements go first, since sqlite3_close refuses to close a handle that still has any.
    for (auto& [sql, stmt] : statements)
        sqlite3_finalize(stmt);
    sqlite3_close(db);
}

void SqliteConnection::Fail(const std::string& what, int rc)
{
    const bool unique = rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY;
    // Extended codes keep the basic code in the low byte: a read error is 266, and 266 & 0xff is
    // 10, SQLITE_IOERR. The unique test above needs the full code.
    const bool lost
        = (rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB || (rc & 0xff) == SQLITE_IOERR;
    throw SqlError("SqliteConnection: " + what + ": " + sqlite3_errmsg(db), unique, lost);
}

sqlite3_stmt* SqliteConnection::Prepare(const std::string& sql)
{
    if (auto it = statements.find(sql); it != statements.end())
        return it->second;
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v3(
        db, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK)
        Fail("prepare failed", rc);
    statements.emplace(sql, stmt);
    return stmt;
}

SqlResult SqliteConnection::Exec(const std::string& sql, const std::vector<SqlValue>& params)
{
    sqlite3_stmt* stmt = Prepare(sql);
    // A cached statement must be reset before it can be bound again, and reset alone keeps the old
    // values.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    for (std::size_t i = 0; i < params.size(); ++i) {
        // Looked up by name because SQLite numbers named parameters by first appearance: in "$2,
        // $1" the name $2 has index 1. Values the statement does not mention are skipped.
        const std::string name = "$" + std::to_string(i + 1);
        const int index = sqlite3_bind_parameter_index(stmt, name.c_str());
        if (index == 0)
            continue;
        int rc = SQLITE_OK;
        if (const auto* n = std::get_if<int64_t>(&params[i]))
            rc = sqlite3_bind_int64(stmt, index, *n);
        else if (const auto* s = std::get_if<std::string>(&params[i]))
            rc = sqlite3_bind_text(stmt, index, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
        else
            rc = sqlite3_bind_null(stmt, index);
        if (rc != SQLITE_OK)
            Fail("bind failed", rc);
    }
    SqlResult result;
    const int columns = sqlite3_column_count(stmt);
    for (;;) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW) {
            sqlite3_reset(stmt);
            Fail("statement failed", rc);
        }
        SqlRow row;
        row.reserve(static_cast<std::size_t>(columns));
        for (int c = 0; c < columns; ++c) {
            if (sqlite3_column_type(stmt, c) == SQLITE_NULL) {
                row.emplace_back(std::nullopt);
                continue;
            }
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
            // The length is asked after the text, so it counts the converted form: the integer 42
            // gives "42" and 2 bytes.
            row.emplace_back(std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, c))));
        }
        result.rows.push_back(std::move(row));
    }
    result.changed = sqlite3_changes64(db);
    // Ends the statement now, so the cached copy holds no read lock between calls.
    sqlite3_reset(stmt);
    return result;
}

void SqliteConnection::ExecScript(const std::string& script)
{
    char* message = nullptr;
    const int rc = sqlite3_exec(db, script.c_str(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        std::string what = message ? message : sqlite3_errstr(rc);
        sqlite3_free(message);
        throw SqlError("SqliteConnection: script failed: " + what, false, false);
    }
}
