/*
 * Each hash or check takes a Slot first, which blocks until one of the counted slots is free and
 * gives it back when it goes out of scope, also on an early return. The counters behind it are
 * shared under the mutex, so Hash and Verify can be called from several threads.
 */
#include "PasswordHasher.h"

#include <sodium.h>

#include <algorithm>

// Holds one of the hashing slots for its lifetime.
class PasswordHasher::Slot {
public:
    explicit Slot(PasswordHasher& h)
        : owner(h)
    {
        std::unique_lock lock(owner.mutex);
        owner.released.wait(lock, [this] { return owner.freeSlots > 0; });
        --owner.freeSlots;
        // slots - freeSlots is the number in use including this one: with 4 slots and 1 left it is
        // 3.
        owner.peak = std::max(owner.peak, owner.slots - owner.freeSlots);
    }
    ~Slot()
    {
        {
            std::lock_guard lock(owner.mutex);
            ++owner.freeSlots;
        }
        // One slot came free, so waking one waiter is enough; the lock is released first so that
        // the waiter can take it at once.
        owner.released.notify_one();
    }
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;

private:
    PasswordHasher& owner;
};

// Limits below libsodium's minimum are raised to it. slots copies freeSlots, which must therefore
// stay declared before it. The dummy hash comes last, as it needs the limits and a slot.
PasswordHasher::PasswordHasher(unsigned long long ops, std::size_t memLimitBytes, int maxParallel)
    : opsLimit(ops)
    , memLimit(memLimitBytes < crypto_pwhash_MEMLIMIT_MIN ? crypto_pwhash_MEMLIMIT_MIN : memLimitBytes)
    , freeSlots(maxParallel < 1 ? 1 : maxParallel)
    , slots(freeSlots)
{
    if (opsLimit < crypto_pwhash_OPSLIMIT_MIN)
        opsLimit = crypto_pwhash_OPSLIMIT_MIN;
    dummyHash = Hash(RandomDummyPassword());
}

std::string PasswordHasher::RandomDummyPassword()
{
    unsigned char raw[16];
    randombytes_buf(raw, sizeof raw);
    char hex[sizeof raw * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, raw, sizeof raw);
    return hex;
}

std::string PasswordHasher::Hash(const std::string& password)
{
    Slot slot(*this);
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(
            out, password.data(), password.size(), opsLimit, memLimit, crypto_pwhash_ALG_ARGON2ID13)
        != 0)
        return {};
    return out;
}

bool PasswordHasher::Verify(const std::string& hash, const std::string& password)
{
    // Such a hash cannot be one of libsodium's strings, which fit STRBYTES with their NUL;
    // refusing it here takes no slot.
    if (hash.empty() || hash.size() >= crypto_pwhash_STRBYTES)
        return false;
    Slot slot(*this);
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

bool PasswordHasher::NeedsRehash(const std::string& hash) const
{
    return crypto_pwhash_str_needs_rehash(hash.c_str(), opsLimit, memLimit) != 0;
}

int PasswordHasher::PeakParallel()
{
    std::lock_guard lock(mutex);
    return peak;
}

void PasswordHasher::VerifyDummy(const std::string& password)
{
    Verify(dummyHash, password);
}
