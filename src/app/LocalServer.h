#pragma once

#include <string>
#include <sys/types.h>

// The embedded account server: when no server address is configured the game starts
// runedeep-server on a free loopback port, with its database in the profile folder, and stops
// it when the game quits, so that a new player can sign up and play at once.
class LocalServer {
public:
    LocalServer() = default;
    ~LocalServer() { Stop(); }
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    // Starts the server found beside this executable; returns its base address
    // ("http://127.0.0.1:PORT") or an empty string, with Error() saying why.
    std::string Start(const std::string& profileDir, const std::string& serverExecutable);
    void Stop();
    bool Running() const { return pid > 0; }
    const std::string& Error() const { return error; }

private:
    pid_t pid { -1 };
    std::string error;
};
