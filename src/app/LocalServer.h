#pragma once

#include <string>
#include <sys/types.h>

// The embedded account server: when no server address is configured the game starts
// runedeep-server on a free loopback port, with its database in the profile folder, and stops
// it when the game quits, so that a new player can sign up and play at once.
//
// The server never outlives the game: it is started with a parent-death signal, it watches the
// game's process itself as well (--parent-pid), and a server left behind by an earlier game on
// the same database (its pid is kept in server.pid beside the database) is stopped before a new
// one starts. Waiting is done on the server's process and on the folder, never by polling.
class LocalServer {
public:
    LocalServer() = default;
    ~LocalServer() { Stop(); }
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    // Starts the server found beside this executable; returns its base address
    // ("http://127.0.0.1:PORT") or an empty string, with Error() saying why. Call it from the
    // thread that lives as long as the game (the main thread): the parent-death signal follows
    // the thread that started the server.
    std::string Start(const std::string& profileDir, const std::string& serverExecutable);
    // Asks the server to stop and waits for it (a few seconds at most, then it is killed).
    void Stop();
    bool Running() const { return pid > 0; }
    pid_t Pid() const { return pid; }
    const std::string& Error() const { return error; }

    // The files beside the database.
    static constexpr const char* PidFile = "server.pid";
    static constexpr const char* ReadyFile = "server.ready";
    static constexpr const char* Database = "server.db";

    // Stops a server that an earlier game left running on this folder's database; true when
    // there was one.
    static bool StopOrphan(const std::string& profileDir, const std::string& serverExecutable);

private:
    bool WaitForExit(int timeoutMs);

    pid_t pid { -1 };
    // A descriptor of the server's process, readable once it has ended; -1 without one.
    int processFd { -1 };
    std::string pidFile;
    std::string error;
};
