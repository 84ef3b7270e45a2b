#pragma once

#include <string>
#include <sys/types.h>

// One game per profile folder: an exclusive lock on a file in the folder, held for as long as
// the game runs and released by the system however the game ends. The file holds the holder's
// pid, so that a second game can say which one has the folder.
class ProfileLock {
public:
    static constexpr const char* FileName = "runedeep.lock";

    ProfileLock() = default;
    ~ProfileLock();
    ProfileLock(const ProfileLock&) = delete;
    ProfileLock& operator=(const ProfileLock&) = delete;

    // False when another game holds the folder (Holder() is its pid, 0 when unknown) or the lock
    // cannot be taken (Error() says why).
    bool Acquire(const std::string& profileDir);
    pid_t Holder() const { return holder; }
    // Whether this game's pid is written in the lock file.
    bool Noted() const { return noted; }
    const std::string& Error() const { return error; }
    // What the player is told when another game has the folder.
    std::string HeldMessage() const;

private:
    int fd { -1 };
    pid_t holder { 0 };
    bool noted { false };
    std::string error;
};
