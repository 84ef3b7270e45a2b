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

// A batch of pending credits handed to a client that confirms what it took: the batch stays
// pending under its receipt until a later call names that receipt (or a newer one).
struct CreditOffer {
    int64_t coin { 0 };
    int64_t gem { 0 };
    // 0 when nothing is pending.
    int64_t receipt { 0 };
};

// One counter of the sign-in and registration limits: at most limit attempts within windowMs.
struct AttemptLimit {
    std::string keyHash {};
    int limit { 1 };
    int64_t windowMs { 0 };
};

// The outcome of reserving attempts against several limits at once.
struct AttemptGrant {
    bool granted { false };
    // When refused: the time at which a new attempt may pass (a lockout's end, or when the
    // oldest counted attempt leaves its window).
    int64_t retryAtMs { 0 };
    // When granted: the reserved attempt of each limit, in order, and how many attempts each
    // limit counts now, this one included.
    std::vector<int64_t> attemptIds {};
    std::vector<int> counts {};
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

    // The most coins or gems one credit, and one answer of the credit route, may carry: the
    // game reads both as 32-bit integers.
    static constexpr int64_t kMaxCreditAmount = 2147483647;

    // Nothing when the address is already registered. Addresses are stored and found in their
    // normalised form (the key of the unique index).
    virtual std::optional<int64_t> CreateUser(
        const std::string& email, const std::string& passwordHash, int64_t nowMs)
        = 0;
    virtual std::optional<UserRecord> FindUserByEmail(const std::string& email) = 0;
    virtual std::optional<UserRecord> FindUserById(int64_t userId) = 0;
    virtual void UpdatePasswordHash(int64_t userId, const std::string& passwordHash) = 0;
    // Gives an account a new (normalised) address and password hash and ends all its sessions,
    // in one transaction. False, with nothing changed, when another account has the address.
    virtual bool ChangeCredentials(int64_t userId, const std::string& email, const std::string& passwordHash)
        = 0;

    // Also drops the account's sessions that have run out by then.
    virtual void CreateSession(
        int64_t userId, const std::string& tokenHash, int64_t nowMs, int64_t expiresAtMs, int64_t idleMs)
        = 0;
    // nowMs lets a cache in front of the database judge how old its copy is.
    virtual std::optional<SessionRecord> FindSession(const std::string& tokenHash, int64_t nowMs) = 0;
    virtual void TouchSession(const std::string& tokenHash, int64_t nowMs) = 0;
    // What a memory in front of the database knows without asking it; by default nothing.
    virtual std::optional<SessionRecord> RememberedSession(const std::string&, int64_t)
    {
        return std::nullopt;
    }
    virtual bool RemembersNoCredits(int64_t, int64_t) { return false; }
    virtual void DeleteSession(const std::string& tokenHash) = 0;

    // Adds a copy as the newest and keeps only the newest keep copies, in one transaction.
    virtual void StoreCopy(int64_t userId, const std::string& config, int64_t nowMs, int keep) = 0;
    virtual std::vector<CopyRecord> Copies(int64_t userId) = 0;
    virtual std::string NewestCopy(int64_t userId) = 0;

    // False when a credit with this source key was already added: each key credits once.
    // Throws std::out_of_range for an amount below 0 or above kMaxCreditAmount.
    virtual bool AddCredit(
        int64_t userId, int64_t coin, int64_t gem, const std::string& source, int64_t nowMs)
        = 0;
    // For clients that do not confirm: marks pending credits collected, oldest first and as
    // many as fit kMaxCreditAmount in each sum, and returns their sums. The rest stays pending.
    // A credit is collected by exactly one call however many run at once.
    virtual CreditTotals CollectCredits(int64_t userId, int64_t nowMs) = 0;
    // For clients that confirm: first marks collected every batch up to the receipt given (0
    // confirms nothing); then offers the batch still waiting for its confirmation, or else
    // makes a new one of the oldest pending credits that fit kMaxCreditAmount in each sum.
    virtual CreditOffer OfferCredits(int64_t userId, int64_t confirmedReceipt, int64_t nowMs) = 0;

    virtual void CreateTicket(const std::string& ticketHash, const TicketRecord& ticket, int64_t nowMs) = 0;
    // Nothing when the ticket is unknown, used or expired.
    virtual std::optional<TicketRecord> FindTicket(const std::string& ticketHash, int64_t nowMs) = 0;
    // Uses the ticket up and adds the credit in one transaction. Nothing when the ticket was
    // unknown, used or expired; otherwise whether the credit was new for its source key.
    virtual std::optional<bool> RedeemTicket(
        const std::string& ticketHash, int64_t nowMs, int64_t coin, int64_t gem, const std::string& source)
        = 0;

    // Sign-in and registration limits, kept here so that every instance behind a load balancer
    // sees them. An attempt is counted before it is judged, in one step with the test of every
    // limit, so that attempts running in parallel cannot all pass the test: either every limit
    // takes one more attempt, or none does and the grant says when to come back.
    virtual AttemptGrant ReserveAttempts(const std::vector<AttemptLimit>& limits, int64_t nowMs) = 0;
    // Takes back a reserved attempt that turned out not to count (a sign-in that succeeded).
    virtual void ReleaseAttempt(int64_t attemptId) = 0;
    // Also forgets lockouts that are over by nowMs, and the key's counted attempts.
    virtual void Lock(const std::string& keyHash, int64_t nowMs, int64_t untilMs) = 0;
    // Forgets the key's attempts and lockout.
    virtual void ClearFailures(const std::string& keyHash) = 0;
};
