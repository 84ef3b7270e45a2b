#include "app/ProfileLock.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

ProfileLock::~ProfileLock()
{
    if (fd >= 0)
        close(fd);
}

bool ProfileLock::Acquire(const std::string& profileDir)
{
    const std::string path = (std::filesystem::path(profileDir) / FileName).string();
    // Close-on-exec: the account server the game starts must not carry the lock on.
    fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int why = errno;
        char text[32] = {};
        ssize_t n = pread(fd, text, sizeof text - 1, 0);
        holder = n > 0 ? static_cast<pid_t>(std::strtol(text, nullptr, 10)) : 0;
        close(fd);
        fd = -1;
        error = why == EWOULDBLOCK ? HeldMessage() : "cannot lock " + path + ": " + std::strerror(why);
        return false;
    }
    // The lock holds even without the note; a second game then cannot name this one.
    const std::string pid = std::to_string(getpid()) + "\n";
    noted
        = ftruncate(fd, 0) == 0 && pwrite(fd, pid.data(), pid.size(), 0) == static_cast<ssize_t>(pid.size());
    return true;
}

std::string ProfileLock::HeldMessage() const
{
    return "This profile is already open in another Runedeep (pid " + std::to_string(holder) + ")";
}
