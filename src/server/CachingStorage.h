#pragma once

#include "Storage.h"

#include <array>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

// Storage with two small memories in front of the database, which stays the truth:
// - sessions, each re-read from the database once its copy is sessionMs old, so that a
//   session ended on another instance (sign-out, expiry) stops working here within sessionMs;
//   one ended through this object stops at once;
// - accounts found without pending credits (by a confirming collect), answered without a query
//   for noCreditMs; a credit added through this object ends that at once, one added elsewhere
//   (another instance, the support command) is seen within noCreditMs.
// Every call that changes something goes through to the database first.
class CachingStorage : public Storage {
public:
    CachingStorage(std::unique_ptr<Storage> inner, int64_t sessionMs, int64_t noCreditMs);

    int Migrate() override { return inner->Migrate(); }
    int SchemaVersion() override { return inner->SchemaVersion(); }
    bool Ping() override { return inner->Ping(); }

    std::optional<int64_t> CreateUser(
        const std::string& email, const std::string& passwordHash, int64_t nowMs) override
    {
        return inner->CreateUser(email, passwordHash, nowMs);
    }
    std::optional<UserRecord> FindUserByEmail(const std::string& email) override
    {
        return inner->FindUserByEmail(email);
    }
    std::optional<UserRecord> FindUserById(int64_t userId) override { return inner->FindUserById(userId); }
    void UpdatePasswordHash(int64_t userId, const std::string& passwordHash) override
    {
        inner->UpdatePasswordHash(userId, passwordHash);
    }

    // Forgets the account's remembered sessions too, which the change ended.
    bool ChangeCredentials(
        int64_t userId, const std::string& email, const std::string& passwordHash) override;

    void CreateSession(int64_t userId, const std::string& tokenHash, int64_t nowMs, int64_t expiresAtMs,
        int64_t idleMs) override;
    std::optional<SessionRecord> FindSession(const std::string& tokenHash, int64_t nowMs) override;
    void TouchSession(const std::string& tokenHash, int64_t nowMs) override;
    std::optional<SessionRecord> RememberedSession(const std::string& tokenHash, int64_t nowMs) override;
    bool RemembersNoCredits(int64_t userId, int64_t nowMs) override;
    void DeleteSession(const std::string& tokenHash) override;

    void StoreCopy(int64_t userId, const std::string& config, int64_t nowMs, int keep) override
    {
        inner->StoreCopy(userId, config, nowMs, keep);
    }
    std::vector<CopyRecord> Copies(int64_t userId) override { return inner->Copies(userId); }
    std::string NewestCopy(int64_t userId) override { return inner->NewestCopy(userId); }

    bool AddCredit(
        int64_t userId, int64_t coin, int64_t gem, const std::string& source, int64_t nowMs) override;
    CreditTotals CollectCredits(int64_t userId, int64_t nowMs) override;
    CreditOffer OfferCredits(int64_t userId, int64_t confirmedReceipt, int64_t nowMs) override;

    void CreateTicket(const std::string& ticketHash, const TicketRecord& ticket, int64_t nowMs) override
    {
        inner->CreateTicket(ticketHash, ticket, nowMs);
    }
    std::optional<TicketRecord> FindTicket(const std::string& ticketHash, int64_t nowMs) override
    {
        return inner->FindTicket(ticketHash, nowMs);
    }
    std::optional<bool> RedeemTicket(const std::string& ticketHash, int64_t nowMs, int64_t coin, int64_t gem,
        const std::string& source) override;

    AttemptGrant ReserveAttempts(const std::vector<AttemptLimit>& limits, int64_t nowMs) override
    {
        return inner->ReserveAttempts(limits, nowMs);
    }
    void ReleaseAttempt(int64_t attemptId) override { inner->ReleaseAttempt(attemptId); }
    void Lock(const std::string& keyHash, int64_t nowMs, int64_t untilMs) override
    {
        inner->Lock(keyHash, nowMs, untilMs);
    }
    void ClearFailures(const std::string& keyHash) override { inner->ClearFailures(keyHash); }

private:
    struct CachedSession {
        SessionRecord record {};
        int64_t readAtMs { 0 };
    };
    // Requests of many threads meet here; a lock per shard keeps them from queueing on one.
    struct SessionShard {
        std::mutex mutex;
        std::unordered_map<std::string, CachedSession> entries {};
    };
    static constexpr std::size_t kShards = 16;
    // A memory that grows past this is emptied rather than left to grow.
    static constexpr std::size_t kMaxEntriesPerShard = 8192;

    SessionShard& ShardOf(const std::string& tokenHash);
    bool KnownWithoutCredits(int64_t userId, int64_t nowMs, uint64_t& generation);
    void NoteWithoutCredits(int64_t userId, int64_t nowMs, uint64_t generation);
    void ForgetWithoutCredits(int64_t userId);
    void ForgetSessionsOf(int64_t userId);

    std::unique_ptr<Storage> inner;
    int64_t sessionMs { 0 };
    int64_t noCreditMs { 0 };
    std::array<SessionShard, kShards> sessions {};
    std::mutex creditMutex;
    // Account → when it was last found with nothing pending.
    std::unordered_map<int64_t, int64_t> withoutCredits {};
    // Moves on with every credit added through this object.
    uint64_t creditGeneration { 0 };
};
