#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct ServerConfig;

struct UserRecord {
    int64_t id { 0 };
    std::string email {};
    std::string passwordHash {};
};

struct SessionRecord {
    int64_t userId { 0 };
    int64_t lastUsedMs { 0 };
    int64_t expiresAtMs { 0 };
};

// A stored cloud copy; number 1 is the newest.
struct CopyRecord {
    int number { 0 };
    int64_t createdAtMs { 0 };
    std::string config {};
};

struct TicketRecord {
    int64_t userId { 0 };
    int64_t goodsId { 0 };
    std::string paymentId {};
    int64_t expiresAtMs { 0 };
};

struct CreditTotals {
    int64_t coin { 0 };
    int64_t gem { 0 };
};

// Everything the server keeps, behind one interface so that one machine runs on a SQLite file
// and a fleet of instances on a shared PostgreSQL database. Times are milliseconds since 1970.
// Faults of the database come out as SqlError.
class Storage {
public:
    virtual ~Storage() = default;

    // Opens "sqlite:PATH" or "postgresql://…" (or "postgres://…"). On failure returns nothing
    // and says why in error.
    static std::unique_ptr<Storage> Open(
        const std::string& url, const ServerConfig& config, std::string& error);

    // Brings the schema to the newest version; safe to run from several instances at once.
    virtual int Migrate() = 0;
    virtual int SchemaVersion() = 0;
    virtual bool Ping() = 0;

    // Nothing when the address is already registered.
    virtual std::optional<int64_t> CreateUser(
        const std::string& email, const std::string& passwordHash, int64_t nowMs)
        = 0;
    virtual std::optional<UserRecord> FindUserByEmail(const std::string& email) = 0;
    virtual std::optional<UserRecord> FindUserById(int64_t userId) = 0;
    virtual void UpdatePasswordHash(int64_t userId, const std::string& passwordHash) = 0;

    // Also drops the account's sessions that have run out by then.
    virtual void CreateSession(
        int64_t userId, const std::string& tokenHash, int64_t nowMs, int64_t expiresAtMs, int64_t idleMs)
        = 0;
    virtual std::optional<SessionRecord> FindSession(const std::string& tokenHash) = 0;
    virtual void TouchSession(const std::string& tokenHash, int64_t nowMs) = 0;
    virtual void DeleteSession(const std::string& tokenHash) = 0;

    // Adds a copy as the newest and keeps only the newest keep copies, in one transaction.
    virtual void StoreCopy(int64_t userId, const std::string& config, int64_t nowMs, int keep) = 0;
    virtual std::vector<CopyRecord> Copies(int64_t userId) = 0;
    virtual std::string NewestCopy(int64_t userId) = 0;

    // False when a credit with this source key was already added: each key credits once.
    virtual bool AddCredit(
        int64_t userId, int64_t coin, int64_t gem, const std::string& source, int64_t nowMs)
        = 0;
    // Marks every pending credit of the account collected and returns their sums; a credit is
    // collected by exactly one call however many run at once.
    virtual CreditTotals CollectCredits(int64_t userId, int64_t nowMs) = 0;

    virtual void CreateTicket(const std::string& ticketHash, const TicketRecord& ticket, int64_t nowMs) = 0;
    // Nothing when the ticket is unknown, used or expired.
    virtual std::optional<TicketRecord> FindTicket(const std::string& ticketHash, int64_t nowMs) = 0;
    // Uses the ticket up and adds the credit in one transaction. Nothing when the ticket was
    // unknown, used or expired; otherwise whether the credit was new for its source key.
    virtual std::optional<bool> RedeemTicket(
        const std::string& ticketHash, int64_t nowMs, int64_t coin, int64_t gem, const std::string& source)
        = 0;

    // Sign-in limits, kept here so that every instance behind a load balancer sees them.
    virtual int64_t LockedUntil(const std::string& keyHash) = 0;
    // Records a failed try and returns how many fell within the window, this one included.
    virtual int RecordFailure(const std::string& keyHash, int64_t nowMs, int64_t windowMs) = 0;
    // Also forgets lockouts that are over by nowMs.
    virtual void Lock(const std::string& keyHash, int64_t nowMs, int64_t untilMs) = 0;
    virtual void ClearFailures(const std::string& keyHash) = 0;
};
