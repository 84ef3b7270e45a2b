#include "CachingStorage.h"

#include <functional>

CachingStorage::CachingStorage(std::unique_ptr<Storage> s, int64_t sessionTtlMs, int64_t noCreditTtlMs)
    : inner(std::move(s))
    , sessionMs(sessionTtlMs)
    , noCreditMs(noCreditTtlMs)
{
}

CachingStorage::SessionShard& CachingStorage::ShardOf(const std::string& tokenHash)
{
    return sessions[std::hash<std::string> {}(tokenHash) % kShards];
}

bool CachingStorage::ChangeCredentials(
    int64_t userId, const std::string& email, const std::string& passwordHash)
{
    // Forgotten before and after: a request that read a session while the change ran must
    // not leave it remembered here.
    ForgetSessionsOf(userId);
    const bool changed = inner->ChangeCredentials(userId, email, passwordHash);
    ForgetSessionsOf(userId);
    return changed;
}

void CachingStorage::ForgetSessionsOf(int64_t userId)
{
    for (auto& shard : sessions) {
        std::lock_guard lock(shard.mutex);
        std::erase_if(
            shard.entries, [userId](const auto& entry) { return entry.second.record.userId == userId; });
    }
}

void CachingStorage::CreateSession(
    int64_t userId, const std::string& tokenHash, int64_t nowMs, int64_t expiresAtMs, int64_t idleMs)
{
    inner->CreateSession(userId, tokenHash, nowMs, expiresAtMs, idleMs);
}

std::optional<SessionRecord> CachingStorage::RememberedSession(const std::string& tokenHash, int64_t nowMs)
{
    auto& shard = ShardOf(tokenHash);
    std::lock_guard lock(shard.mutex);
    const auto it = shard.entries.find(tokenHash);
    // A clock that went back also sends the request to the database.
    if (it != shard.entries.end() && nowMs >= it->second.readAtMs && nowMs - it->second.readAtMs < sessionMs)
        return it->second.record;
    return std::nullopt;
}

bool CachingStorage::RemembersNoCredits(int64_t userId, int64_t nowMs)
{
    uint64_t generation = 0;
    return KnownWithoutCredits(userId, nowMs, generation);
}

std::optional<SessionRecord> CachingStorage::FindSession(const std::string& tokenHash, int64_t nowMs)
{
    if (auto remembered = RememberedSession(tokenHash, nowMs))
        return remembered;
    auto& shard = ShardOf(tokenHash);
    auto found = inner->FindSession(tokenHash, nowMs);
    std::lock_guard lock(shard.mutex);
    if (!found) {
        shard.entries.erase(tokenHash);
        return found;
    }
    if (shard.entries.size() >= kMaxEntriesPerShard)
        shard.entries.clear();
    shard.entries[tokenHash] = CachedSession { *found, nowMs };
    return found;
}

void CachingStorage::TouchSession(const std::string& tokenHash, int64_t nowMs)
{
    inner->TouchSession(tokenHash, nowMs);
    auto& shard = ShardOf(tokenHash);
    std::lock_guard lock(shard.mutex);
    if (const auto it = shard.entries.find(tokenHash); it != shard.entries.end())
        it->second.record.lastUsedMs = std::max(it->second.record.lastUsedMs, nowMs);
}

void CachingStorage::DeleteSession(const std::string& tokenHash)
{
    {
        // Forgotten first: from here on no request of this instance may pass with it.
        auto& shard = ShardOf(tokenHash);
        std::lock_guard lock(shard.mutex);
        shard.entries.erase(tokenHash);
    }
    inner->DeleteSession(tokenHash);
}

bool CachingStorage::KnownWithoutCredits(int64_t userId, int64_t nowMs, uint64_t& generation)
{
    std::lock_guard lock(creditMutex);
    generation = creditGeneration;
    const auto it = withoutCredits.find(userId);
    return it != withoutCredits.end() && nowMs >= it->second && nowMs - it->second < noCreditMs;
}

void CachingStorage::NoteWithoutCredits(int64_t userId, int64_t nowMs, uint64_t generation)
{
    std::lock_guard lock(creditMutex);
    // A credit added while the database was asked may not have been seen by that question.
    if (generation != creditGeneration)
        return;
    if (withoutCredits.size() >= kShards * kMaxEntriesPerShard)
        withoutCredits.clear();
    withoutCredits[userId] = nowMs;
}

void CachingStorage::ForgetWithoutCredits(int64_t userId)
{
    std::lock_guard lock(creditMutex);
    ++creditGeneration;
    withoutCredits.erase(userId);
}

bool CachingStorage::AddCredit(
    int64_t userId, int64_t coin, int64_t gem, const std::string& source, int64_t nowMs)
{
    const bool added = inner->AddCredit(userId, coin, gem, source, nowMs);
    ForgetWithoutCredits(userId);
    return added;
}

CreditTotals CachingStorage::CollectCredits(int64_t userId, int64_t nowMs)
{
    uint64_t generation = 0;
    if (KnownWithoutCredits(userId, nowMs, generation))
        return {};
    // An empty answer here does not say that nothing is pending: a batch offered to a client
    // that confirms is not this call's to take. Only OfferCredits notes an empty account.
    return inner->CollectCredits(userId, nowMs);
}

CreditOffer CachingStorage::OfferCredits(int64_t userId, int64_t confirmedReceipt, int64_t nowMs)
{
    uint64_t generation = 0;
    if (KnownWithoutCredits(userId, nowMs, generation))
        return {};
    const CreditOffer offer = inner->OfferCredits(userId, confirmedReceipt, nowMs);
    if (offer.receipt == 0)
        NoteWithoutCredits(userId, nowMs, generation);
    return offer;
}

std::optional<bool> CachingStorage::RedeemTicket(
    const std::string& ticketHash, int64_t nowMs, int64_t coin, int64_t gem, const std::string& source)
{
    // The ticket's account is not known here; payments are rare enough to forget every account.
    auto redeemed = inner->RedeemTicket(ticketHash, nowMs, coin, gem, source);
    std::lock_guard lock(creditMutex);
    ++creditGeneration;
    withoutCredits.clear();
    return redeemed;
}
