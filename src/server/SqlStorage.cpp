/*
 * Keeps accounts, sessions, configuration copies, credits, payment tickets and sign-in limits in
 * SQLite or PostgreSQL through one set of statements, with the differences held in SqlDialect. An
 * operation borrows a pooled connection through a Lease and, where several statements must stand
 * or fall together, opens a Transaction on it. Writers take WriteTurn first, then the Lease, then
 * the Transaction; the locals unwind in reverse, so a commit or rollback is over before the
 * connection goes back. Migrate has to run before the account methods can find their tables.
 */
#include "SqlStorage.h"

#include "EmailAddress.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <set>
#include <stdexcept>
#include <utility>

namespace {

// NULL and empty text count as 0, which covers an aggregate over no rows. Text that is not a
// number makes stoll throw, and that is not an SqlError, so handlers of database faults do not
// catch it.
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

// Times are in milliseconds and outgrow PostgreSQL's 32-bit INTEGER, hence BIGINT here where
// SQLite's INTEGER already holds 64 bits. A column added to one schema has to be added to the
// other under the same name.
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

// Version 2: addresses found by their normalised key, credits handed out in confirmed batches,
// and attempts counted one row each so that a reserved attempt can be taken back. The old
// failure rows are carried over with the default window.
const char* kSqliteV2 = R"sql(
ALTER TABLE users ADD COLUMN email_key TEXT;
ALTER TABLE credits ADD COLUMN batch INTEGER;
CREATE INDEX credits_batch ON credits(user_id, batch) WHERE collected_at IS NULL;
CREATE TABLE login_attempts (
    id INTEGER PRIMARY KEY,
    key_hash TEXT NOT NULL,
    expires_at INTEGER NOT NULL);
CREATE INDEX login_attempts_key ON login_attempts(key_hash, expires_at);
CREATE INDEX login_attempts_expiry ON login_attempts(expires_at);
INSERT INTO login_attempts (key_hash, expires_at) SELECT key_hash, at + 600000 FROM login_failures;
DROP TABLE login_failures;
)sql";

// Runs after NormaliseStoredAddresses has given each row a key that no other row has. From then on
// uniqueness rests on email_key instead of on the address as typed.
const char* kSqliteV2End = R"sql(
DROP INDEX users_email;
CREATE UNIQUE INDEX users_email_key ON users(email_key);
)sql";

const char* kPostgresV2 = R"sql(
ALTER TABLE users ADD COLUMN email_key TEXT;
ALTER TABLE credits ADD COLUMN batch BIGINT;
CREATE INDEX credits_batch ON credits(user_id, batch) WHERE collected_at IS NULL;
CREATE TABLE login_attempts (
    id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    key_hash TEXT NOT NULL,
    expires_at BIGINT NOT NULL);
CREATE INDEX login_attempts_key ON login_attempts(key_hash, expires_at);
CREATE INDEX login_attempts_expiry ON login_attempts(expires_at);
INSERT INTO login_attempts (key_hash, expires_at) SELECT key_hash, at + 600000 FROM login_failures;
DROP TABLE login_failures;
)sql";

// SET NOT NULL fails while a row still lacks its key, so this cannot be merged into the script
// that adds the column.
const char* kPostgresV2End = R"sql(
DROP INDEX users_email;
CREATE UNIQUE INDEX users_email_key ON users(email_key);
ALTER TABLE users ALTER COLUMN email_key SET NOT NULL;
)sql";

// Both ends of the range are allowed, zero included. It throws instead of trimming, so an amount
// outside the range is never stored as a different one.
void CheckCreditAmounts(int64_t coin, int64_t gem)
{
    if (coin < 0 || gem < 0 || coin > Storage::kMaxCreditAmount || gem > Storage::kMaxCreditAmount)
        throw std::out_of_range("SqlStorage: a credit of " + std::to_string(coin) + " coin and "
            + std::to_string(gem) + " gem is outside 0.." + std::to_string(Storage::kMaxCreditAmount));
}

} // namespace

// BEGIN IMMEDIATE takes SQLite's write lock at the start, so a transaction that reads before it
// writes cannot lose its place in between. With one writer at a time no finer locks are needed:
// the three empty texts are the migration, user and key locks, which callers skip when empty.
SqlDialect SqlDialect::Sqlite()
{
    return SqlDialect { "SQLite", { kSqliteV1, kSqliteV2 }, { "", kSqliteV2End }, "BEGIN IMMEDIATE", "", "",
        "", true };
}

// Writers run side by side here, so each lock has a statement: one fixed number for migrations,
// the user's row for copies and credits, and a hash of the key for sign-in limits. All three are
// held until the transaction ends, so they work only inside one.
SqlDialect SqlDialect::Postgres()
{
    return SqlDialect { "PostgreSQL", { kPostgresV1, kPostgresV2 }, { "", kPostgresV2End }, "BEGIN",
        "SELECT pg_advisory_xact_lock(7310451)", "SELECT id FROM users WHERE id = $1 FOR UPDATE",
        "SELECT pg_advisory_xact_lock(hashtext($1))", false };
}

// A pooled connection for the length of one operation.
class SqlStorage::Lease {
public:
    // May block until a connection is free. An operation that holds one Lease must not wait for a
    // second: with a pool of one it would wait for itself.
    explicit Lease(SqlStorage& s)
        : storage(s)
        , connection(s.Take())
    {
    }
    // Giving back nullptr still frees the place in the pool, while the broken connection is
    // destroyed with this object and a later Take opens a new one.
    ~Lease()
    {
        if (!broken)
            storage.Give(std::move(connection));
        else
            storage.Give(nullptr);
    }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;

    // Notes the loss of the connection before passing the error on, because the destructor decides
    // by that flag whether the connection may be used again.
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
    // The Lease must be declared before the Transaction so that it outlives the rollback. If the
    // opening statement throws, no object exists and no ROLLBACK is sent.
    Transaction(Lease& l, const std::string& begin)
        : lease(l)
    {
        lease.Exec(begin);
    }
    ~Transaction()
    {
        if (done)
            return;
        // This often runs while another exception is on its way, and a second one leaving a
        // destructor would end the process, so the SqlError stops here.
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
        // Set only after COMMIT has succeeded; when it throws, the destructor still tries to roll
        // back.
        done = true;
    }

private:
    Lease& lease;
    bool done { false };
};

// A pool of zero would leave the first Take waiting forever, so at least one connection is
// allowed.
SqlStorage::SqlStorage(SqlDialect d, Connector c, int poolSize)
    : dialect(std::move(d))
    , connector(std::move(c))
    , capacity(poolSize < 1 ? 1 : poolSize)
{
}

SqlStorage::~SqlStorage() = default;

// On PostgreSQL the lock returned is empty and holds nobody up. On SQLite it queues this process's
// writers before they take a connection, so those waiting leave the pool to readers. The mutex is
// not recursive: a method holding the turn must not call another that takes it.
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
        // outstanding counts connections on loan or being opened. A new one is opened only when
        // none is idle and outstanding is below capacity, so loaned and idle ones together stay
        // within it.
        returned.wait(lock, [this] { return !idle.empty() || outstanding < capacity; });
        ++outstanding;
        if (!idle.empty()) {
            auto c = std::move(idle.back());
            idle.pop_back();
            return c;
        }
    }
    // Connecting can be slow, so it happens outside the mutex; the place was already counted
    // above. If it fails, Give(nullptr) returns the place and wakes a waiter, otherwise each
    // failure would shrink the pool for good.
    try {
        return connector();
    } catch (...) {
        Give(nullptr);
        throw;
    }
}

// Each successful Take must be matched by exactly one call. A null connection lowers the count
// without adding to the idle list, which lets a waiter open a fresh one.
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

// Brings the schema up to date one version at a time, each in a transaction of its own, so a
// failure keeps the versions already finished and undoes the one in progress. A database at
// version 1 skips the first step and runs the second; running it again changes nothing.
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
    // The table of versions is created under the same lock, since two servers starting together
    // could otherwise collide on it even with IF NOT EXISTS.
    locked([&] {
        c.Exec("CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, applied_at BIGINT "
               "NOT NULL)");
    });
    int version = 0;
    for (std::size_t i = 0; i < dialect.migrations.size(); ++i) {
        const int target = static_cast<int>(i) + 1;
        locked([&] {
            // Asked inside the lock: another instance may have applied this version while we
            // waited for it.
            const auto have
                = c.Exec("SELECT COUNT(*) FROM schema_migrations WHERE version = $1", { int64_t { target } });
            if (ToInt(have.rows.at(0).at(0)) == 0) {
                c.Script(dialect.migrations[i]);
                // The order matters: the script has just added email_key and the credit batches,
                // this code fills the keys and splits the amounts, and the closing script then
                // puts the unique index on the finished keys.
                if (target == 2) {
                    NormaliseStoredAddresses(c);
                    SplitLargeCredits(c, 0);
                }
                if (i < dialect.migrationEnds.size() && !dialect.migrationEnds[i].empty())
                    c.Script(dialect.migrationEnds[i]);
                // Written in the same transaction as the changes, so a version is recorded exactly
                // when its changes are kept. The time is stored as 0.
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
        // A statement that fails on a working connection is read as a missing table, hence version
        // 0; a lost connection is not, or an unreachable database would pass for an empty one.
        if (e.broken)
            throw;
        return 0;
    }
}

// The Lease is taken inside the try, so an SqlError while connecting also means false. With all
// connections on loan the call waits for one before it can answer.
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

// The address goes into both email and email_key unchanged, so the caller must pass it already
// normalised. The unique index decides whether it is taken, not a read beforehand, so of two
// registrations racing for one address only one gets an id; the other gets nothing.
std::optional<int64_t> SqlStorage::CreateUser(
    const std::string& email, const std::string& passwordHash, int64_t nowMs)
{
    const auto turn = WriteTurn();
    Lease c(*this);
    try {
        const auto r = c.Exec(
            "INSERT INTO users (email, email_key, password_hash, created_at) VALUES ($1, $1, $2, $3) "
            "RETURNING id",
            { email, passwordHash, nowMs });
        return ToInt(r.rows.at(0).at(0));
    } catch (const SqlError& e) {
        if (e.uniqueViolation)
            return std::nullopt;
        throw;
    }
}

// Compares with email_key exactly as given and does no normalising. An account held by the
// migration is not found by its address, though FindUserById still returns it.
std::optional<UserRecord> SqlStorage::FindUserByEmail(const std::string& email)
{
    Lease c(*this);
    const auto r = c.Exec("SELECT id, email, password_hash FROM users WHERE email_key = $1", { email });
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

// Leaves the user's sessions alone, unlike ChangeCredentials. An unknown id changes nothing and is
// not reported.
void SqlStorage::UpdatePasswordHash(int64_t userId, const std::string& passwordHash)
{
    const auto turn = WriteTurn();
    Lease c(*this);
    c.Exec("UPDATE users SET password_hash = $2 WHERE id = $1", { userId, passwordHash });
}

bool SqlStorage::ChangeCredentials(int64_t userId, const std::string& email, const std::string& passwordHash)
{
    const auto turn = WriteTurn();
    Lease c(*this);
    Transaction t(c, dialect.beginWrite);
    try {
        c.Exec("UPDATE users SET email = $2, email_key = $2, password_hash = $3 WHERE id = $1",
            { userId, email, passwordHash });
    } catch (const SqlError& e) {
        // Leaving here without a commit rolls back, so a taken address keeps the old credentials
        // and the sessions that go with them.
        if (e.uniqueViolation)
            return false;
        throw;
    }
    // Whoever held a token of the old credentials holds nothing now.
    c.Exec("DELETE FROM sessions WHERE user_id = $1", { userId });
    t.Commit();
    return true;
}

// Each new session first clears the same user's dead ones, which keeps the table from growing with
// every sign-in. At nowMs 10000 and idleMs 2000, those last used at 8000 or earlier go. The new
// row takes nowMs both as its creation and as its last use.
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

// Returns the row even when it has expired or lain idle; the time argument is unused. The caller
// has to judge last_used and expires_at itself.
std::optional<SessionRecord> SqlStorage::FindSession(const std::string& tokenHash, int64_t)
{
    Lease c(*this);
    const auto r
        = c.Exec("SELECT user_id, last_used, expires_at FROM sessions WHERE token_hash = $1", { tokenHash });
    if (r.rows.empty())
        return std::nullopt;
    return SessionRecord { ToInt(r.rows[0][0]), ToInt(r.rows[0][1]), ToInt(r.rows[0][2]) };
}

// The comparison with last_used lets the time move only forward, so a late call with an older time
// cannot shorten the life of a session.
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

// Inserts first and then deletes all but the newest, so keep includes the copy just added: with
// keep 5 and five stored, the sixth pushes out the oldest. The user lock stops two stores for one
// account from each trimming without seeing the other's copy.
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

// The number in a record is its place in this list, 1 being the newest, not a stored id. The same
// copy moves from 1 to 2 once another is stored.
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

// An account without copies gives an empty string, not an error.
std::string SqlStorage::NewestCopy(int64_t userId)
{
    Lease c(*this);
    const auto r
        = c.Exec("SELECT config FROM copies WHERE user_id = $1 ORDER BY id DESC LIMIT 1", { userId });
    return r.rows.empty() ? std::string() : r.rows[0][0].value_or("");
}

// The source names the payment or grant and works as the key against booking it twice. False means
// that it was booked before; the stored amounts then stay, even if these differ.
bool SqlStorage::AddCredit(
    int64_t userId, int64_t coin, int64_t gem, const std::string& source, int64_t nowMs)
{
    CheckCreditAmounts(coin, gem);
    const auto turn = WriteTurn();
    Lease c(*this);
    const auto r
        = c.Exec("INSERT INTO credits (user_id, coin, gem, source, created_at) VALUES ($1, $2, $3, $4, $5) "
                 "ON CONFLICT (source) DO NOTHING",
            { userId, coin, gem, source, nowMs });
    return r.changed > 0;
}

bool SqlStorage::HasPendingCredits(int64_t userId)
{
    // Most calls find nothing; a read answers them without queueing for the write lock.
    Lease c(*this);
    return !c.Exec("SELECT 1 FROM credits WHERE user_id = $1 AND collected_at IS NULL LIMIT 1", { userId })
                .rows.empty();
}

// Gathers the next open credits into one batch whose receipt is the highest id in it: rows 4, 5
// and 7 all get batch 7. With collect they are finished at once, otherwise they wait for
// OfferCredits to see the receipt confirmed. The caller must hold the user lock within a
// transaction. At most 100 rows go at a time; the rest stay for a later call.
CreditOffer SqlStorage::TakeBatch(Lease& c, int64_t userId, int64_t nowMs, bool collect)
{
    // Oldest first, stopping at the first credit that would overflow a sum, so that a batch is
    // always every open credit up to its receipt and receipts only grow.
    const auto open = c.Exec("SELECT id, coin, gem FROM credits WHERE user_id = $1 AND collected_at IS NULL "
                             "AND batch IS NULL ORDER BY id LIMIT 100",
        { userId });
    CreditOffer offer;
    std::vector<int64_t> taken;
    for (const auto& row : open.rows) {
        const int64_t coin = ToInt(row[1]);
        const int64_t gem = ToInt(row[2]);
        // Stops instead of skipping. If the limit were 100, credits of 60, 50 and 30 would give a
        // batch of 60 alone, although 30 would still fit: taking it would put the 50 below the
        // receipt without having been offered.
        if (offer.coin + coin > kMaxCreditAmount || offer.gem + gem > kMaxCreditAmount)
            break;
        offer.coin += coin;
        offer.gem += gem;
        taken.push_back(ToInt(row[0]));
    }
    if (taken.empty())
        return {};
    offer.receipt = taken.back();
    // One row at a time: the account is locked, so these are exactly the rows summed above.
    for (const int64_t id : taken)
        c.Exec("UPDATE credits SET batch = $2, collected_at = $3 WHERE id = $1",
            { id, offer.receipt, collect ? SqlValue { nowMs } : SqlValue {} });
    return offer;
}

// Hands out one batch and marks it collected without waiting for a receipt. Batches already
// offered by OfferCredits are left to be confirmed there, so the answer can be zero although
// credits are pending.
CreditTotals SqlStorage::CollectCredits(int64_t userId, int64_t nowMs)
{
    // This check borrows and returns its own connection before the turn and the Lease below are
    // taken. What it finds may have changed by then, so TakeBatch reads again under the lock.
    if (!HasPendingCredits(userId))
        return {};
    const auto turn = WriteTurn();
    Lease c(*this);
    Transaction t(c, dialect.beginWrite);
    if (!dialect.lockUser.empty())
        c.Exec(dialect.lockUser, { userId });
    const CreditOffer taken = TakeBatch(c, userId, nowMs, true);
    t.Commit();
    return CreditTotals { taken.coin, taken.gem };
}

// First settles what the client confirms, then offers one batch. Say credits 4 and 5 go out under
// receipt 5: a call that confirms 0 gets the same batch again, while one that confirms 5 marks
// both collected and gets the credits after them. Receipt 0 means that nothing is on offer.
CreditOffer SqlStorage::OfferCredits(int64_t userId, int64_t confirmedReceipt, int64_t nowMs)
{
    if (!HasPendingCredits(userId))
        return {};
    const auto turn = WriteTurn();
    Lease c(*this);
    Transaction t(c, dialect.beginWrite);
    if (!dialect.lockUser.empty())
        c.Exec(dialect.lockUser, { userId });
    // Confirms every offered batch up to the receipt. Rows without a batch are left out, since the
    // client has not seen them, and so are rows already collected, so confirming twice is
    // harmless. The user_id condition keeps a receipt from touching another account.
    if (confirmedReceipt > 0)
        c.Exec("UPDATE credits SET collected_at = $3 WHERE user_id = $1 AND collected_at IS NULL "
               "AND batch IS NOT NULL AND batch <= $2",
            { userId, confirmedReceipt, nowMs });
    // A batch whose answer may have been lost is offered again, whole and under its receipt,
    // before anything newer: the client tells by the receipt whether it already took it.
    const auto waiting
        = c.Exec("SELECT batch, SUM(coin), SUM(gem) FROM credits WHERE user_id = $1 "
                 "AND collected_at IS NULL AND batch IS NOT NULL GROUP BY batch ORDER BY batch "
                 "LIMIT 1",
            { userId });
    CreditOffer offer;
    if (!waiting.rows.empty())
        offer
            = CreditOffer { ToInt(waiting.rows[0][1]), ToInt(waiting.rows[0][2]), ToInt(waiting.rows[0][0]) };
    else
        offer = TakeBatch(c, userId, nowMs, false);
    t.Commit();
    return offer;
}

void SqlStorage::NormaliseStoredAddresses(Lease& c)
{
    // The oldest account keeps an address; a later look-alike of it, or an address that could
    // not be registered today, is held: its key can match no address, so it cannot be signed
    // into until support gives it a new address. Nothing of the account is removed.
    const auto users = c.Exec("SELECT id, email FROM users ORDER BY id");
    std::set<std::string> taken;
    for (const auto& row : users.rows) {
        const int64_t id = ToInt(row[0]);
        const std::string email = row[1].value_or("");
        std::string key = EmailAddress::Normalise(email);
        // Stays null for an account that keeps its address. Validity is asked first, so an address
        // that cannot be registered never claims a key. If accounts 3 and 8 normalise to the same
        // key, 3 keeps it and 8 is held.
        const char* held = nullptr;
        if (EmailAddress::CharacterProblem(email) || !EmailAddress::IsValid(key))
            held = "its address is not one that can be registered";
        else if (!taken.insert(key).second)
            held = "its address looks like the address of an older account";
        if (held) {
            spdlog::warn("SqlStorage: account {} is held: {}", id, held);
            // The id makes the key unique, as the coming index demands. The email column keeps the
            // stored address.
            key = "held:" + std::to_string(id);
        }
        c.Exec("UPDATE users SET email_key = $2 WHERE id = $1", { id, key });
    }
}

// The original row keeps its id and source and the first part. With M as the limit, 2.5 M coin
// becomes M in the old row, M under "#2" and half of M under "#3". As the old source stays in
// place, AddCredit still recognises a repeat of it.
void SqlStorage::SplitLargeCredits(Lease& c, int64_t nowMs)
{
    // Credits added before amounts were checked may not fit an answer; each becomes several
    // that do, under sources derived from its own, so that nothing of it is lost.
    const auto large = c.Exec("SELECT id, user_id, coin, gem, source FROM credits WHERE collected_at IS NULL "
                              "AND (coin > $1 OR gem > $1 OR coin < 0 OR gem < 0)",
        { kMaxCreditAmount });
    for (const auto& row : large.rows) {
        const int64_t id = ToInt(row[0]);
        // A negative amount becomes 0, while the other currency of the same credit is kept.
        int64_t coin = std::max<int64_t>(0, ToInt(row[2]));
        int64_t gem = std::max<int64_t>(0, ToInt(row[3]));
        const std::string source = row[4].value_or("");
        spdlog::warn(
            "SqlStorage: credit {} of {} coin and {} gem is split into parts that fit", id, coin, gem);
        const int64_t firstCoin = std::min(coin, kMaxCreditAmount);
        const int64_t firstGem = std::min(gem, kMaxCreditAmount);
        c.Exec("UPDATE credits SET coin = $2, gem = $3 WHERE id = $1", { id, firstCoin, firstGem });
        coin -= firstCoin;
        gem -= firstGem;
        // Runs until both amounts are used up. When one runs out earlier, the remaining parts
        // carry 0 of it.
        for (int part = 2; coin > 0 || gem > 0; ++part) {
            const int64_t partCoin = std::min(coin, kMaxCreditAmount);
            const int64_t partGem = std::min(gem, kMaxCreditAmount);
            c.Exec("INSERT INTO credits (user_id, coin, gem, source, created_at) VALUES ($1, $2, $3, $4, $5)",
                { ToInt(row[1]), partCoin, partGem, source + "#" + std::to_string(part), nowMs });
            coin -= partCoin;
            gem -= partGem;
        }
    }
}

// Takes the chance to remove expired tickets of all users, so the table is cleared without a
// separate job.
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

// Only looks: the ticket stays usable until RedeemTicket deletes it. One that expires exactly at
// nowMs is already gone here, matching the clean-up in CreateTicket.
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

// Exchanges a ticket for a credit in one transaction. Nothing returned means that the ticket is
// unknown, used or expired; true that the credit was added; false that the source had been booked
// before, in which case the ticket is used up all the same.
std::optional<bool> SqlStorage::RedeemTicket(
    const std::string& ticketHash, int64_t nowMs, int64_t coin, int64_t gem, const std::string& source)
{
    const auto turn = WriteTurn();
    Lease c(*this);
    Transaction t(c, dialect.beginWrite);
    CheckCreditAmounts(coin, gem);
    // Checking and using up the ticket is one statement, so of two simultaneous calls only one
    // gets a row back. The credit goes to the user named in the ticket.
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

// Counts an attempt against all its limits before it is carried out, so parallel sign-ins cannot
// all slip in under the same count. It is all or nothing: one full or locked key refuses the whole
// request and no attempt is recorded for the others.
AttemptGrant SqlStorage::ReserveAttempts(const std::vector<AttemptLimit>& limits, int64_t nowMs)
{
    // Keys are tidied when they are used again; those that never are go now and then, in a
    // statement of their own so that it holds no key's lock.
    if (reservations.fetch_add(1) % 256 == 0) {
        // Runs on the first call and then on every 256th. The turn and the Lease end with this
        // block, before the reservation takes its own, and a database error here is logged without
        // stopping the reservation.
        try {
            const auto turn = WriteTurn();
            Lease c(*this);
            c.Exec("DELETE FROM login_attempts WHERE expires_at <= $1", { nowMs });
            c.Exec("DELETE FROM login_lockouts WHERE locked_until <= $1", { nowMs });
        } catch (const SqlError& e) {
            spdlog::warn("SqlStorage: tidying old sign-in attempts failed: {}", e.what());
        }
    }
    const auto turn = WriteTurn();
    Lease c(*this);
    Transaction t(c, dialect.beginWrite);
    // Keys are locked in one order by every caller, so two reservations never wait on each other.
    if (!dialect.lockKey.empty()) {
        // The set sorts the keys and drops duplicates, which gives the common order.
        std::set<std::string> keys;
        for (const auto& l : limits)
            keys.insert(l.keyHash);
        for (const auto& k : keys)
            c.Exec(dialect.lockKey, { k });
    }
    AttemptGrant grant;
    grant.granted = true;
    for (const auto& l : limits) {
        // Expired attempts go first, so the count below covers only those still inside their
        // window.
        c.Exec("DELETE FROM login_attempts WHERE key_hash = $1 AND expires_at <= $2", { l.keyHash, nowMs });
        const auto lock
            = c.Exec("SELECT locked_until FROM login_lockouts WHERE key_hash = $1", { l.keyHash });
        const int64_t lockedUntil = lock.rows.empty() ? 0 : ToInt(lock.rows[0][0]);
        if (lockedUntil > nowMs) {
            grant.granted = false;
            // The latest of the times is kept, since a retry can succeed only when every refusing
            // key is free again. For the same reason the loop carries on after a refusal.
            grant.retryAtMs = std::max(grant.retryAtMs, lockedUntil);
            continue;
        }
        const auto counted = c.Exec(
            "SELECT COUNT(*), MIN(expires_at) FROM login_attempts WHERE key_hash = $1", { l.keyHash });
        const int count = static_cast<int>(ToInt(counted.rows.at(0).at(0)));
        // With a limit of 5, four live attempts let this one through as the fifth; five refuse it
        // until the oldest of them expires.
        if (count >= l.limit) {
            grant.granted = false;
            grant.retryAtMs = std::max(grant.retryAtMs, ToInt(counted.rows[0][1]));
        }
        grant.counts.push_back(count + 1);
    }
    if (!grant.granted) {
        grant.counts.clear();
        // Committed although refused, so that the removal of expired attempts is kept; nothing
        // else has been written.
        t.Commit();
        return grant;
    }
    // A second pass, because rows may be written only once every limit has agreed. The ids follow
    // the order of limits, as the counts do, and let ReleaseAttempt take back a single one.
    for (const auto& l : limits) {
        const auto id
            = c.Exec("INSERT INTO login_attempts (key_hash, expires_at) VALUES ($1, $2) RETURNING id",
                { l.keyHash, nowMs + l.windowMs });
        grant.attemptIds.push_back(ToInt(id.rows.at(0).at(0)));
    }
    t.Commit();
    return grant;
}

void SqlStorage::ReleaseAttempt(int64_t attemptId)
{
    const auto turn = WriteTurn();
    Lease c(*this);
    c.Exec("DELETE FROM login_attempts WHERE id = $1", { attemptId });
}

// The key lock makes this wait for a reservation on the same key, so that the reservation sees the
// key wholly before or wholly after the lockout.
void SqlStorage::Lock(const std::string& keyHash, int64_t nowMs, int64_t untilMs)
{
    const auto turn = WriteTurn();
    Lease c(*this);
    Transaction t(c, dialect.beginWrite);
    if (!dialect.lockKey.empty())
        c.Exec(dialect.lockKey, { keyHash });
    c.Exec("DELETE FROM login_lockouts WHERE key_hash = $1 AND locked_until <= $2", { keyHash, nowMs });
    // A lockout still running gets the new end, whether that is later or earlier than the old one.
    c.Exec("INSERT INTO login_lockouts (key_hash, locked_until) VALUES ($1, $2) "
           "ON CONFLICT (key_hash) DO UPDATE SET locked_until = excluded.locked_until",
        { keyHash, untilMs });
    // A lockout starts a fresh count for when it is over.
    c.Exec("DELETE FROM login_attempts WHERE key_hash = $1", { keyHash });
    t.Commit();
}

// Lifts a running lockout as well as the count, both in one transaction, so no reservation sees
// one gone and the other still there.
void SqlStorage::ClearFailures(const std::string& keyHash)
{
    const auto turn = WriteTurn();
    Lease c(*this);
    Transaction t(c, dialect.beginWrite);
    if (!dialect.lockKey.empty())
        c.Exec(dialect.lockKey, { keyHash });
    c.Exec("DELETE FROM login_attempts WHERE key_hash = $1", { keyHash });
    c.Exec("DELETE FROM login_lockouts WHERE key_hash = $1", { keyHash });
    t.Commit();
}
