#pragma once

#include "SqlConnection.h"

#include <string>
#include <unordered_map>

struct pg_conn;

// A libpq connection. Each statement is prepared once per connection under a name of its own
// and then run with its parameters as separate values.
class PostgresConnection : public SqlConnection {
public:
    // Throws SqlError (broken) when the server cannot be reached; the message never repeats the
    // address, which may hold a password.
    explicit PostgresConnection(const std::string& url);
    ~PostgresConnection() override;
    PostgresConnection(const PostgresConnection&) = delete;
    PostgresConnection& operator=(const PostgresConnection&) = delete;

    SqlResult Exec(const std::string& sql, const std::vector<SqlValue>& params = {}) override;
    void ExecScript(const std::string& script) override;

private:
    const std::string& Prepare(const std::string& sql);

    pg_conn* conn { nullptr };
    std::unordered_map<std::string, std::string> prepared {};
};
