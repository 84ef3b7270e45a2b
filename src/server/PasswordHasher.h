#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>

// argon2id password hashes in libsodium's self-describing string form. Hashing is the one
// expensive step of the server, so at most maxParallel hashes run at once and the rest wait.
class PasswordHasher {
public:
    PasswordHasher(unsigned long long opsLimit, std::size_t memLimitBytes, int maxParallel);

    // An empty string when the system is out of memory for the configured cost.
    std::string Hash(const std::string& password);
    bool Verify(const std::string& hash, const std::string& password);
    // True when the hash was made with other parameters than the configured ones.
    bool NeedsRehash(const std::string& hash) const;
    // Spends the time of a verification without an account, so that an unknown address
    // answers as slowly as a wrong password.
    void VerifyDummy(const std::string& password);
    // The most hashes that ever ran at once, which never exceeds maxParallel.
    int PeakParallel();

private:
    class Slot;
    static std::string RandomDummyPassword();

    unsigned long long opsLimit { 0 };
    std::size_t memLimit { 0 };
    int freeSlots { 1 };
    int slots { 1 };
    int peak { 0 };
    std::mutex mutex;
    std::condition_variable released;
    std::string dummyHash {};
};
