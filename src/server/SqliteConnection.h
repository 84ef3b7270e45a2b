#pragma once

#include "SqlConnection.h"

#include <memory>
#include <string>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

// A connection to the server's SQLite file: WAL journal, a busy timeout so that writers from
// several threads queue instead of failing, foreign keys on, and a cache of prepared statements.
class SqliteConnection : public SqlConnection {
public:
    // Throws SqlError when the file cannot be opened or set up.
    SqliteConnection(const std::string& path, const std::string& synchronous);
    ~SqliteConnection() override;
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    SqlResult Exec(const std::string& sql, const std::vector<SqlValue>& params = {}) override;
    void ExecScript(const std::string& script) override;

private:
    sqlite3_stmt* Prepare(const std::string& sql);
    [[noreturn]] void Fail(const std::string& what, int rc);

    sqlite3* db { nullptr };
    std::unordered_map<std::string, sqlite3_stmt*> statements {};
};
