#pragma once

#include "SqlConnection.h"
#include "Storage.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The differences between the two databases that the statements cannot hide.
struct SqlDialect {
    std::string name {};
    // Schema scripts, version 1 first. A version may run code between its script and its
    // closing script (see SqlStorage::Migrate).
    std::vector<std::string> migrations {};
    std::vector<std::string> migrationEnds {};
    // Starts a transaction that will write (SQLite must take its write lock up front, or two
    // readers that both want to write deadlock).
    std::string beginWrite {};
    // Run first in a migration transaction so that instances migrate one at a time.
    std::string migrationLock {};
    // Run in a copy-storing or credit transaction to serialise writers of one account.
    std::string lockUser {};
    // Run in an attempt-counting transaction with the key's text, to serialise the counters of
    // one key across connections (SQLite's write lock already does).
    std::string lockKey {};
    // SQLite lets one writer in at a time and makes the others sleep and retry; queueing the
    // writers of this process on a mutex instead keeps the wait short and fair.
    bool serializeWrites { false };

    static SqlDialect Sqlite();
    static SqlDialect Postgres();
};

// Storage on SQL with a bounded pool of connections. A connection that reports itself broken
// is dropped and a new one opened on next use, so a restarted database heals by itself.
class SqlStorage : public Storage {
public:
    using Connector = std::function<std::unique_ptr<SqlConnection>()>;

    SqlStorage(SqlDialect dialect, Connector connector, int poolSize);
    ~SqlStorage() override;

    int Migrate() override;
    int SchemaVersion() override;
    bool Ping() override;

    std::optional<int64_t> CreateUser(
        const std::string& email, const std::string& passwordHash, int64_t nowMs) override;
    std::optional<UserRecord> FindUserByEmail(const std::string& email) override;
    std::optional<UserRecord> FindUserById(int64_t userId) override;
    void UpdatePasswordHash(int64_t userId, const std::string& passwordHash) override;
    bool ChangeCredentials(
        int64_t userId, const std::string& email, const std::string& passwordHash) override;

    void CreateSession(int64_t userId, const std::string& tokenHash, int64_t nowMs, int64_t expiresAtMs,
        int64_t idleMs) override;
    std::optional<SessionRecord> FindSession(const std::string& tokenHash, int64_t nowMs) override;
    void TouchSession(const std::string& tokenHash, int64_t nowMs) override;
    void DeleteSession(const std::string& tokenHash) override;

    void StoreCopy(int64_t userId, const std::string& config, int64_t nowMs, int keep) override;
    std::vector<CopyRecord> Copies(int64_t userId) override;
    std::string NewestCopy(int64_t userId) override;

    bool AddCredit(
        int64_t userId, int64_t coin, int64_t gem, const std::string& source, int64_t nowMs) override;
    CreditTotals CollectCredits(int64_t userId, int64_t nowMs) override;
    CreditOffer OfferCredits(int64_t userId, int64_t confirmedReceipt, int64_t nowMs) override;

    void CreateTicket(const std::string& ticketHash, const TicketRecord& ticket, int64_t nowMs) override;
    std::optional<TicketRecord> FindTicket(const std::string& ticketHash, int64_t nowMs) override;
    std::optional<bool> RedeemTicket(const std::string& ticketHash, int64_t nowMs, int64_t coin, int64_t gem,
        const std::string& source) override;

    AttemptGrant ReserveAttempts(const std::vector<AttemptLimit>& limits, int64_t nowMs) override;
    void ReleaseAttempt(int64_t attemptId) override;
    void Lock(const std::string& keyHash, int64_t nowMs, int64_t untilMs) override;
    void ClearFailures(const std::string& keyHash) override;

private:
    class Lease;
    class Transaction;

    // Taken before a connection, never while holding one, so writers cannot starve the pool.
    std::unique_lock<std::mutex> WriteTurn();
    // Steps of schema version 2 that SQL alone cannot take.
    void NormaliseStoredAddresses(Lease& c);
    void SplitLargeCredits(Lease& c, int64_t nowMs);
    // Inside a credit transaction: the oldest pending credits not yet in a batch that fit the
    // game's integers, put into one batch (collected at once when collect is set).
    CreditOffer TakeBatch(Lease& c, int64_t userId, int64_t nowMs, bool collect);
    bool HasPendingCredits(int64_t userId);
    std::unique_ptr<SqlConnection> Take();
    void Give(std::unique_ptr<SqlConnection> connection);

    SqlDialect dialect;
    Connector connector;
    std::mutex mutex;
    std::mutex writeMutex;
    std::condition_variable returned;
    std::vector<std::unique_ptr<SqlConnection>> idle {};
    int capacity { 1 };
    int outstanding { 0 };
    std::atomic<unsigned> reservations { 0 };
};
