#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

// A statement parameter: NULL, an integer or a text.
using SqlValue = std::variant<std::monostate, int64_t, std::string>;
// One result row, every column as text (NULL as nothing), as both databases can give it.
using SqlRow = std::vector<std::optional<std::string>>;

struct SqlResult {
    std::vector<SqlRow> rows {};
    int64_t changed { 0 };
};

// A failed statement. uniqueViolation tells a taken unique key from other faults; broken says
// that the connection itself is gone and must not be used again.
class SqlError : public std::runtime_error {
public:
    SqlError(const std::string& what, bool unique, bool lost)
        : std::runtime_error(what)
        , uniqueViolation(unique)
        , broken(lost)
    {
    }
    bool uniqueViolation { false };
    bool broken { false };
};

// One database connection. Statements are written with $1, $2 … placeholders and are always
// prepared and bound, never pasted together with values.
class SqlConnection {
public:
    virtual ~SqlConnection() = default;
    virtual SqlResult Exec(const std::string& sql, const std::vector<SqlValue>& params = {}) = 0;
    // Runs a fixed script of several statements without parameters (schema migrations only).
    virtual void ExecScript(const std::string& script) = 0;
};
