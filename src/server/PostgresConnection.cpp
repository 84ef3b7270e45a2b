/*
 * Runs SQL over one libpq connection and turns the C results into SqlResult rows. Exec gets a
 * statement name from Prepare, lays the parameters out as the parallel arrays libpq reads, runs
 * the statement and copies the answer out. A failed connect, prepare, statement or script is
 * thrown as SqlError, with one flag for a unique-key clash and one for a lost connection.
 * ExecScript goes around the prepared statements.
 */
#include "PostgresConnection.h"

#include <libpq-fe.h>

#include <memory>

namespace {

struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

bool IsOk(const PGresult* r)
{
    const auto status = PQresultStatus(r);
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

// Keeps the main message only; the lines that can follow it, such as DETAIL, may quote column
// values.
std::string FirstLine(const char* text)
{
    std::string s = text ? text : "";
    if (auto nl = s.find('\n'); nl != std::string::npos)
        s.resize(nl);
    return s;
}

} // namespace

PostgresConnection::PostgresConnection(const std::string& url)
{
    conn = PQconnectdb(url.c_str());
    // The message is copied before PQfinish frees the connection that holds it. The destructor
    // does not run when a constructor throws, so the connection is closed here.
    if (PQstatus(conn) != CONNECTION_OK) {
        std::string what = "PostgresConnection: cannot connect: " + FirstLine(PQerrorMessage(conn));
        PQfinish(conn);
        conn = nullptr;
        throw SqlError(what, false, true);
    }
    // Our own notices (IF NOT EXISTS on a migration) are no news to the log.
    PQsetNoticeProcessor(
        conn, [](void*, const char*) {}, nullptr);
}

PostgresConnection::~PostgresConnection()
{
    PQfinish(conn);
}

// The first statement becomes s1, the next s2. A failed prepare stores nothing, so its number is
// used again. The returned reference stays valid as the map grows, since unordered_map does not
// move its elements.
const std::string& PostgresConnection::Prepare(const std::string& sql)
{
    if (auto it = prepared.find(sql); it != prepared.end())
        return it->second;
    std::string name = "s" + std::to_string(prepared.size() + 1);
    Result r(PQprepare(conn, name.c_str(), sql.c_str(), 0, nullptr));
    if (!IsOk(r.get()))
        throw SqlError("PostgresConnection: prepare failed: " + FirstLine(PQresultErrorMessage(r.get())),
            false, PQstatus(conn) != CONNECTION_OK);
    return prepared.emplace(sql, std::move(name)).first->second;
}

SqlResult PostgresConnection::Exec(const std::string& sql, const std::vector<SqlValue>& params)
{
    const std::string& name = Prepare(sql);
    // Every value goes with its length. Texts travel in binary form, which for a text column is
    // the bytes themselves: in text form libpq would measure them with strlen and cut them at a
    // NUL byte, so that "a@b.co\0x" would reach the database as "a@b.co". Integers stay in text
    // form, which suits whatever integer type the statement infers.
    std::vector<std::string> texts(params.size());
    // A parameter that is neither an integer nor a text keeps its null pointer, which libpq sends
    // as SQL NULL. The pointers lead into texts and params, so both must stay untouched until the
    // call returns.
    std::vector<const char*> values(params.size(), nullptr);
    std::vector<int> lengths(params.size(), 0);
    std::vector<int> formats(params.size(), 0);
    for (std::size_t i = 0; i < params.size(); ++i) {
        if (const auto* n = std::get_if<int64_t>(&params[i])) {
            texts[i] = std::to_string(*n);
            values[i] = texts[i].c_str();
            lengths[i] = static_cast<int>(texts[i].size());
        } else if (const auto* s = std::get_if<std::string>(&params[i])) {
            values[i] = s->data();
            lengths[i] = static_cast<int>(s->size());
            formats[i] = 1;
        }
    }
    Result r(PQexecPrepared(conn, name.c_str(), static_cast<int>(values.size()), values.data(),
        lengths.data(), formats.data(), 0));
    if (!IsOk(r.get())) {
        const char* state = PQresultErrorField(r.get(), PG_DIAG_SQLSTATE);
        // 23505 is PostgreSQL's code for a unique violation; state is null when the result carries
        // no such field.
        const bool unique = state && std::string(state) == "23505";
        throw SqlError("PostgresConnection: statement failed: " + FirstLine(PQresultErrorMessage(r.get())),
            unique, PQstatus(conn) != CONNECTION_OK);
    }
    SqlResult result;
    const int rows = PQntuples(r.get());
    const int columns = PQnfields(r.get());
    result.rows.reserve(static_cast<std::size_t>(rows));
    for (int i = 0; i < rows; ++i) {
        SqlRow row;
        row.reserve(static_cast<std::size_t>(columns));
        for (int c = 0; c < columns; ++c) {
            // NULL has to be asked for, because PQgetvalue returns an empty string for it.
            if (PQgetisnull(r.get(), i, c))
                row.emplace_back(std::nullopt);
            else
                row.emplace_back(std::string(
                    PQgetvalue(r.get(), i, c), static_cast<std::size_t>(PQgetlength(r.get(), i, c))));
        }
        result.rows.push_back(std::move(row));
    }
    // PQcmdTuples gives the count as text, and empty text for a command without one, such as
    // CREATE TABLE, which becomes 0.
    const char* tuples = PQcmdTuples(r.get());
    result.changed = (tuples && *tuples) ? std::stoll(tuples) : 0;
    return result;
}

// PQexec takes several statements in one text, which a prepared statement cannot.
void PostgresConnection::ExecScript(const std::string& script)
{
    Result r(PQexec(conn, script.c_str()));
    if (!IsOk(r.get()))
        throw SqlError("PostgresConnection: script failed: " + FirstLine(PQresultErrorMessage(r.get())),
            false, PQstatus(conn) != CONNECTION_OK);
}
