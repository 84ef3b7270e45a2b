#include "SqlStorage.h"

#include <utility>

namespace {

int64_t ToInt(const std::optional<std::string>& text)
{
    if (!text || text->empty())
        return 0;
    return std::stoll(*text);
}

// The schema of version 1 in the column types of each database. Both share table and column
// names so that every statement below runs on either.
const char* kSqliteV1 = R"sql(
CREATE TABLE users (
    id INTEGER PRIMARY KEY,
    email TEXT NOT NULL,
    password_hash TEXT NOT NULL,
    created_at INTEGER NOT NULL);
CREATE UNIQUE INDEX users_email ON users(email);
CREATE TABLE sessions (
    token_hash TEXT PRIMARY KEY,
    user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    created_at INTEGER NOT NULL,
    last_used INTEGER NOT NULL,
    expires_at INTEGER NOT NULL);
CREATE INDEX sessions_user ON sessions(user_id);
CREATE TABLE copies (
    id INTEGER PRIMARY KEY,
    user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    config TEXT NOT NULL,
    created_at INTEGER NOT NULL);
CREATE INDEX copies_user ON copies(user_id, id);
CREATE TABLE credits (
    id INTEGER PRIMARY KEY,
    user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    coin INTEGER NOT NULL,
    gem INTEGER NOT NULL,
    source TEXT NOT NULL,
    created_at INTEGER NOT NULL,
    collected_at INTEGER);
CREATE UNIQUE INDEX credits_source ON credits(source);
CREATE INDEX credits_pending ON credits(user_id) WHERE collected_at IS NULL;
CREATE TABLE tickets (
    ticket_hash TEXT PRIMARY KEY,
    user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    goods_id INTEGER NOT NULL,
    payment_id TEXT NOT NULL,
    expires_at INTEGER NOT NULL);
CREATE INDEX tickets_expiry ON tickets(expires_at);
CREATE TABLE login_failures (
    key_hash TEXT NOT NULL,
    at INTEGER NOT NULL);
CREATE INDEX login_failures_key ON login_failures(key_hash, at);
CREATE TABLE login_lockouts (
    key_hash TEXT PRIMARY KEY,
    locked_until INTEGER NOT NULL);
CREATE INDEX login_failures_at ON login_failures(at);
CREATE INDEX login_lockouts_until ON login_lockouts(locked_until);
)sql";

const char* kPostgresV1 = R"sql(
CREATE TABLE users (
    id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    email TEXT NOT NULL,
    password_hash TEXT NOT NULL,
    created_at BIGINT NOT NULL);
CREATE UNIQUE INDEX users_email ON users(email);
CREATE TABLE sessions (
    token_hash TEXT PRIMARY KEY,
    user_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    created_at BIGINT NOT NULL,
    last_used BIGINT NOT NULL,
    expires_at BIGINT NOT NULL);
CREATE INDEX sessions_user ON sessions(user_id);
CREATE TABLE copies (
    id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    user_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    config TEXT NOT NULL,
    created_at BIGINT NOT NULL);
CREATE INDEX copies_user ON copies(user_id, id);
CREATE TABLE credits (
    id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    user_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    coin BIGINT NOT NULL,
    gem BIGINT NOT NULL,
    source TEXT NOT NULL,
    created_at BIGINT NOT NULL,
    collected_at BIGINT);
CREATE UNIQUE INDEX credits_source ON credits(source);
CREATE INDEX credits_pending ON credits(user_id) WHERE collected_at IS NULL;
CREATE TABLE tickets (
    ticket_hash TEXT PRIMARY KEY,
    user_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    goods_id BIGINT NOT NULL,
    payment_id TEXT NOT NULL,
    expires_at BIGINT NOT NULL);
CREATE INDEX tickets_expiry ON tickets(expires_at);
CREATE TABLE login_failures (
    key_hash TEXT NOT NULL,
    at BIGINT NOT NULL);
CREATE INDEX login_failures_key ON login_failures(key_hash, at);
CREATE TABLE login_lockouts (
    key_hash TEXT PRIMARY KEY,
    locked_until BIGINT NOT NULL);
CREATE INDEX login_failures_at ON login_failures(at);
CREATE INDEX login_lockouts_until ON login_lockouts(locked_until);
)sql";

} // namespace

SqlDialect SqlDialect::Sqlite()
{
    return SqlDialect { "SQLite", { kSqliteV1 }, "BEGIN IMMEDIATE", "", "", true };
}

SqlDialect SqlDialect::Postgres()
{
    return SqlDialect { "PostgreSQL", { kPostgresV1 }, "BEGIN", "SELECT pg_advisory_xact_lock(7310451)",
        "SELECT id FROM users WHERE id = $1 FOR UPDATE", false };
}

// A pooled connection for the length of one operation.
class SqlStorage::Lease {
public:
    explicit Lease(SqlStorage& s)
        : storage(s)
        , connection(s.Take())
    {
    }
    ~Lease()
    {
        if (!broken)
            storage.Give(std::move(connection));
        else
            storage.Give(nullptr);
    }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;

    SqlResult Exec(const std::string& sql, const std::vector<SqlValue>& params = {})
    {
        try {
            return connection->Exec(sql, params);
        } catch (const SqlError& e) {
            broken = broken || e.broken;
            throw;
        }
    }
    void Script(const std::string& script)
    {
        try {
            connection->ExecScript(script);
        } catch (const SqlError& e) {
            broken = broken || e.broken;
            throw;
        }
    }
    void MarkBroken() { broken = true; }

private:
    SqlStorage& storage;
    std::unique_ptr<SqlConnection> connection;
    bool broken { false };
};

// Rolls back unless committed, so that an error in the middle leaves nothing half-done.
class SqlStorage::Transaction {
public:
    Transaction(Lease& l, const std::string& begin)
        : lease(l)
    {
        lease.Exec(begin);
    }
    ~Transaction()
    {
        if (done)
            return;
        try {
            lease.Exec("ROLLBACK");
        } catch (const SqlError&) {
            // A connection that cannot roll back cannot be trusted with the next operation.
            lease.MarkBroken();
        }
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void Commit()
    {
        lease.Exec("COMMIT");
        done = true;
    }

private:
    Lease& lease;
    bool done { false };
};

SqlStorage::SqlStorage(SqlDialect d, Connector c, int poolSize)
    : dialect(std::move(d))
    , connector(std::move(c))
    , capacity(poolSize < 1 ? 1 : poolSize)
{
}

SqlStorage::~SqlStorage() = default;

std::unique_lock<std::mutex> SqlStorage::WriteTurn()
{
    if (!dialect.serializeWrites)
        return {};
    return std::unique_lock(writeMutex);
}

std::unique_ptr<SqlConnection> SqlStorage::Take()
{
    {
        std::unique_lock lock(mutex);
        returned.wait(lock, [this] { return !idle.empty() || outstanding < capacity; });
        ++outstanding;
        if (!idle.empty()) {
            auto c = std::move(idle.back());
            idle.pop_back();
            return c;
        }
    }
    try {
        return connector();
    } catch (...) {
        Give(nullptr);
        throw;
    }
}

void SqlStorage::Give(std::unique_ptr<SqlConnection> connection)
{
    {
        std::lock_guard lock(mutex);
        --outstanding;
        if (connection)
            idle.push_back(std::move(connection));
    }
    returned.notify_one();
}

int SqlStorage::Migrate()
{
    const auto turn = WriteTurn();
    Lease c(*this);
    const auto locked = [&](const std::function<void()>& step) {
        Transaction t(c, dialect.beginWrite);
        if (!dialect.migrationLock.empty())
            c.Exec(dialect.migrationLock);
        step();
        t.Commit();
    };
    locked([&] {
        c.Exec("CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, applied_at BIGINT "
               "NOT NULL)");
    });
    int version = 0;
    for (std::size_t i = 0; i < dialect.migrations.size(); ++i) {
        const int target = static_cast<int>(i) + 1;
        locked([&] {
            const auto have
                = c.Exec("SELECT COUNT(*) FROM schema_migrations WHERE version = $1", { int64_t { target } });
            if (ToInt(have.rows.at(0).at(0)) == 0) {
                c.Script(dialect.migrations[i]);
                c.Exec("INSERT INTO schema_migrations (version, applied_at) VALUES ($1, $2)",
                    { int64_t { target }, int64_t { 0 } });
            }
        });
        version = target;
    }
    return version;
}

int SqlStorage::SchemaVersion()
{
    Lease c(*this);
    // Reaching the database is the one fault that must come out of here.
    c.Exec("SELECT 1");
    try {
        const auto r = c.Exec("SELECT COALESCE(MAX(version), 0) FROM schema_migrations");
        return static_cast<int>(ToInt(r.rows.at(0).at(0)));
    } catch (const SqlError& e) {
        if (e.broken)
            throw;
        return 0;
    }
}

bool SqlStorage::Ping()
{
    try {
        Lease c(*this);
        c.Exec("SELECT 1");
        return true;
    } catch (const SqlError&) {
        return false;
    }
}

std::optional<int64_t> SqlStorage::CreateUser(
    const std::string& email, const std::string& passwordHash, int64_t nowMs)
{
    const auto turn = WriteTurn();
    Lease c(*this);
    try {
        const auto r
            = c.Exec("INSERT INTO users (email, password_hash, created_at) VALUES ($1, $2, $3) RETURNING id",
                { email, passwordHash, nowMs });
        return ToInt(r.rows.at(0).at(0));
    } catch (const SqlError& e) {
        if (e.uniqueViolation)
            return std::nullopt;
        throw;
    }
}

std::optional<UserRecord> SqlStorage::FindUserByEmail(const std::string& email)
{
    Lease c(*this);
    const auto r = c.Exec("SELECT id, email, password_hash FROM users WHERE email = $1", { email });
    if (r.rows.empty())
        return std::nullopt;
    return UserRecord { ToInt(r.rows[0][0]), r.rows[0][1].value_or(""), r.rows[0][2].value_or("") };
}

std::optional<UserRecord> SqlStorage::FindUserById(int64_t userId)
{
    Lease c(*this);
    const auto r = c.Exec("SELECT id, email, password_hash FROM users WHERE id = $1", { userId });
    if (r.rows.empty())
        return std::nullopt;
    return UserRecord { ToInt(r.rows[0][0]), r.rows[0][1].value_or(""), r.rows[0][2].value_or("") };
}

void SqlStorage::UpdatePasswordHash(int64_t userId, const std::string& passwordHash)
{
    const auto turn = WriteTurn();
    Lease c(*this);
    c.Exec("UPDATE users SET password_hash = $2 WHERE id = $1", { userId, passwordHash });
}

void SqlStorage::CreateSession(
    int64_t userId, const std::string& tokenHash, int64_t nowMs, int64_t expiresAtMs, int64_t idleMs)
{
    const auto turn = WriteTurn();
    Lease c(*this);
    Transaction t(c, dialect.beginWrite);
    c.Exec("DELETE FROM sessions WHERE user_id = $1 AND (expires_at <= $2 OR last_used <= $3)",
        { userId, nowMs, nowMs - idleMs });
    c.Exec("INSERT INTO sessions (token_hash, user_id, created_at, last_used, expires_at) VALUES ($1, $2, "
           "$3, $3, $4)",
        { tokenHash, userId, nowMs, expiresAtMs });
    t.Commit();
}

std::optional<SessionRecord> SqlStorage::FindSession(const std::string& tokenHash)
{
    Lease c(*this);
    const auto r
        = c.Exec("SELECT user_id, last_used, expires_at FROM sessions WHERE token_hash = $1", { tokenHash });
    if (r.rows.empty())
        return std::nullopt;
    return SessionRecord { ToInt(r.rows[0][0]), ToInt(r.rows[0][1]), ToInt(r.rows[0][2]) };
}

void SqlStorage::TouchSession(const std::string& tokenHash, int64_t nowMs)
{
    const auto turn = WriteTurn();
    Lease c(*this);
    c.Exec(
        "UPDATE sessions SET last_used = $2 WHERE token_hash = $1 AND last_used < $2", { tokenHash, nowMs });
}

void SqlStorage::DeleteSession(const std::string& tokenHash)
{
    const auto turn = WriteTurn();
    Lease c(*this);
    c.Exec("DELETE FROM sessions WHERE token_hash = $1", { tokenHash });
}

void SqlStorage::StoreCopy(int64_t userId, const std::string& config, int64_t nowMs, int keep)
{
    const auto turn = WriteTurn();
    Lease c(*this);
    Transaction t(c, dialect.beginWrite);
    if (!dialect.lockUser.empty())
        c.Exec(dialect.lockUser, { userId });
    c.Exec("INSERT INTO copies (user_id, config, created_at) VALUES ($1, $2, $3)", { userId, config, nowMs });
    c.Exec("DELETE FROM copies WHERE user_id = $1 AND id NOT IN "
           "(SELECT id FROM copies WHERE user_id = $1 ORDER BY id DESC LIMIT $2)",
        { userId, int64_t { keep } });
    t.Commit();
}

std::vector<CopyRecord> SqlStorage::Copies(int64_t userId)
{
    Lease c(*this);
    const auto r
        = c.Exec("SELECT created_at, config FROM copies WHERE user_id = $1 ORDER BY id DESC", { userId });
    std::vector<CopyRecord> copies;
    for (const auto& row : r.rows)
        copies.push_back(
            CopyRecord { static_cast<int>(copies.size()) + 1, ToInt(row[0]), row[1].value_or("") });
    return copies;
}

std::string SqlStorage::NewestCopy(int64_t userId)
{
    Lease c(*this);
    const auto r
        = c.Exec("SELECT config FROM copies WHERE user_id = $1 ORDER BY id DESC LIMIT 1", { userId });
    return r.rows.empty() ? std::string() : r.rows[0][0].value_or("");
}

bool SqlStorage::AddCredit(
    int64_t userId, int64_t coin, int64_t gem, const std::string& source, int64_t nowMs)
{
    const auto turn = WriteTurn();
    Lease c(*this);
    const auto r
        = c.Exec("INSERT INTO credits (user_id, coin, gem, source, created_at) VALUES ($1, $2, $3, $4, $5) "
                 "ON CONFLICT (source) DO NOTHING",
            { userId, coin, gem, source, nowMs });
    return r.changed > 0;
}

CreditTotals SqlStorage::CollectCredits(int64_t userId, int64_t nowMs)
{
    CreditTotals totals;
    {
        // Most calls find nothing; a read answers them without queueing for the write lock.
        Lease c(*this);
        const auto pending
            = c.Exec("SELECT 1 FROM credits WHERE user_id = $1 AND collected_at IS NULL LIMIT 1", { userId });
        if (pending.rows.empty())
            return totals;
    }
    const auto turn = WriteTurn();
    Lease c(*this);
    // One statement is one atomic step on both databases: a row that another call already
    // marked no longer matches and is not counted twice.
    const auto r = c.Exec("UPDATE credits SET collected_at = $2 WHERE user_id = $1 AND collected_at IS NULL "
                          "RETURNING coin, gem",
        { userId, nowMs });
    for (const auto& row : r.rows) {
        totals.coin += ToInt(row[0]);
        totals.gem += ToInt(row[1]);
    }
    return totals;
}

void SqlStorage::CreateTicket(const std::string& ticketHash, const TicketRecord& ticket, int64_t nowMs)
{
    const auto turn = WriteTurn();
    Lease c(*this);
    Transaction t(c, dialect.beginWrite);
    c.Exec("DELETE FROM tickets WHERE expires_at <= $1", { nowMs });
    c.Exec("INSERT INTO tickets (ticket_hash, user_id, goods_id, payment_id, expires_at) VALUES ($1, $2, $3, "
           "$4, $5)",
        { ticketHash, ticket.userId, ticket.goodsId, ticket.paymentId, ticket.expiresAtMs });
    t.Commit();
}

std::optional<TicketRecord> SqlStorage::FindTicket(const std::string& ticketHash, int64_t nowMs)
{
    Lease c(*this);
    const auto r = c.Exec("SELECT user_id, goods_id, payment_id, expires_at FROM tickets "
                          "WHERE ticket_hash = $1 AND expires_at > $2",
        { ticketHash, nowMs });
    if (r.rows.empty())
        return std::nullopt;
    return TicketRecord { ToInt(r.rows[0][0]), ToInt(r.rows[0][1]), r.rows[0][2].value_or(""),
        ToInt(r.rows[0][3]) };
}

std::optional<bool> SqlStorage::RedeemTicket(
    const std::string& ticketHash, int64_t nowMs, int64_t coin, int64_t gem, const std::string& source)
{
    const auto turn = WriteTurn();
    Lease c(*this);
    Transaction t(c, dialect.beginWrite);
    const auto used
        = c.Exec("DELETE FROM tickets WHERE ticket_hash = $1 AND expires_at > $2 RETURNING user_id",
            { ticketHash, nowMs });
    if (used.rows.empty())
        return std::nullopt;
    const auto added
        = c.Exec("INSERT INTO credits (user_id, coin, gem, source, created_at) VALUES ($1, $2, $3, $4, $5) "
                 "ON CONFLICT (source) DO NOTHING",
            { ToInt(used.rows[0][0]), coin, gem, source, nowMs });
    t.Commit();
    return added.changed > 0;
}

int64_t SqlStorage::LockedUntil(const std::string& keyHash)
{
    Lease c(*this);
    const auto r = c.Exec("SELECT locked_until FROM login_lockouts WHERE key_hash = $1", { keyHash });
    return r.rows.empty() ? 0 : ToInt(r.rows[0][0]);
}

int SqlStorage::RecordFailure(const std::string& keyHash, int64_t nowMs, int64_t windowMs)
{
    const auto turn = WriteTurn();
    Lease c(*this);
    Transaction t(c, dialect.beginWrite);
    // Failures that left the window are of no use to any key.
    c.Exec("DELETE FROM login_failures WHERE at <= $1", { nowMs - windowMs });
    c.Exec("INSERT INTO login_failures (key_hash, at) VALUES ($1, $2)", { keyHash, nowMs });
    const auto r = c.Exec("SELECT COUNT(*) FROM login_failures WHERE key_hash = $1", { keyHash });
    t.Commit();
    return static_cast<int>(ToInt(r.rows.at(0).at(0)));
}

void SqlStorage::Lock(const std::string& keyHash, int64_t nowMs, int64_t untilMs)
{
    const auto turn = WriteTurn();
    Lease c(*this);
    Transaction t(c, dialect.beginWrite);
    c.Exec("DELETE FROM login_lockouts WHERE locked_until <= $1", { nowMs });
    c.Exec("INSERT INTO login_lockouts (key_hash, locked_until) VALUES ($1, $2) "
           "ON CONFLICT (key_hash) DO UPDATE SET locked_until = excluded.locked_until",
        { keyHash, untilMs });
    // A lockout starts a fresh count for when it is over.
    c.Exec("DELETE FROM login_failures WHERE key_hash = $1", { keyHash });
    t.Commit();
}

void SqlStorage::ClearFailures(const std::string& keyHash)
{
    const auto turn = WriteTurn();
    Lease c(*this);
    Transaction t(c, dialect.beginWrite);
    c.Exec("DELETE FROM login_failures WHERE key_hash = $1", { keyHash });
    c.Exec("DELETE FROM login_lockouts WHERE key_hash = $1", { keyHash });
    t.Commit();
}
