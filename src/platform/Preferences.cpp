#include "platform/Preferences.h"

#include "platform/Log.h"

#include <sqlite3.h>

std::optional<std::string> MemoryPreferences::Get(const std::string& key) const
{
    auto it = entries.find(key);
    if (it == entries.end())
        return std::nullopt;
    return it->second;
}

void MemoryPreferences::Set(const std::string& key, const std::string& value) { entries[key] = value; }

void MemoryPreferences::Delete(const std::string& key) { entries.erase(key); }

namespace {
bool Exec(sqlite3* db, const char* sql, std::string& error)
{
    char* msg = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) != SQLITE_OK) {
        error = msg ? msg : "unknown error";
        sqlite3_free(msg);
        return false;
    }
    return true;
}

struct Statement {
    sqlite3_stmt* stmt { nullptr };
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr); }
    ~Statement() { sqlite3_finalize(stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
};
}

SqlitePreferences::SqlitePreferences(const std::string& filePath)
    : path(filePath)
{
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
            nullptr)
        != SQLITE_OK) {
        error = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        db = nullptr;
        Log::Error("Preferences: cannot open {}: {}; keeping preferences in memory only", path, error);
        return;
    }
    sqlite3_busy_timeout(db, 5000);
    // WAL with full sync: a committed write survives a crash, a torn one is rolled back.
    if (!Exec(db, "PRAGMA journal_mode=WAL;", error) || !Exec(db, "PRAGMA synchronous=FULL;", error)
        || !Exec(db, "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL);",
            error)) {
        Log::Error("Preferences: cannot prepare {}: {}; keeping preferences in memory only", path, error);
        sqlite3_close(db);
        db = nullptr;
    }
}

SqlitePreferences::~SqlitePreferences()
{
    if (db)
        sqlite3_close(db);
}

std::optional<std::string> SqlitePreferences::Get(const std::string& key) const
{
    if (!db)
        return fallback.Get(key);
    if (auto it = cache.find(key); it != cache.end())
        return it->second;
    Statement q(db, "SELECT value FROM prefs WHERE key = ?1;");
    std::optional<std::string> result;
    if (q.stmt) {
        sqlite3_bind_text(q.stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(q.stmt) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(q.stmt, 0));
            int len = sqlite3_column_bytes(q.stmt, 0);
            result = std::string(text ? text : "", static_cast<size_t>(len));
        }
    }
    cache[key] = result;
    return result;
}

void SqlitePreferences::Set(const std::string& key, const std::string& value)
{
    if (!db) {
        fallback.Set(key, value);
        return;
    }
    Statement q(db, "INSERT INTO prefs (key, value) VALUES (?1, ?2) ON CONFLICT(key) DO UPDATE SET value = ?2;");
    if (!q.stmt) {
        Log::Error("Preferences: cannot write {}: {}", key, sqlite3_errmsg(db));
        return;
    }
    sqlite3_bind_text(q.stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(q.stmt, 2, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(q.stmt) != SQLITE_DONE) {
        Log::Error("Preferences: cannot write {}: {}", key, sqlite3_errmsg(db));
        cache.erase(key);
        return;
    }
    cache[key] = value;
}

void SqlitePreferences::Delete(const std::string& key)
{
    if (!db) {
        fallback.Delete(key);
        return;
    }
    Statement q(db, "DELETE FROM prefs WHERE key = ?1;");
    if (!q.stmt) {
        Log::Error("Preferences: cannot delete {}: {}", key, sqlite3_errmsg(db));
        return;
    }
    sqlite3_bind_text(q.stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(q.stmt) != SQLITE_DONE)
        Log::Error("Preferences: cannot delete {}: {}", key, sqlite3_errmsg(db));
    cache[key] = std::nullopt;
}
