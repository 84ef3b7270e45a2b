#pragma once

#include <string>
#include <vector>

// The runedeep-server executable as a child process, for what only a real process shows:
// the ready file, signals, exit codes and a hard kill.
class ServerProcess {
public:
    static std::string Binary();

    // Starts the program with these arguments, its output going to logFile.
    ServerProcess(const std::vector<std::string>& args, const std::string& logFile);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Waits up to timeoutMs for the ready file and returns its HOST:PORT, empty on time-out.
    static std::string WaitForReadyFile(const std::string& path, int timeoutMs);
    void Signal(int signal);
    // The exit status, or -1 if it did not end in time (then it is killed).
    int Wait(int timeoutMs);
    bool Running();

    // Runs a command to its end and returns its exit status and output.
    static int RunToEnd(const std::vector<std::string>& args, std::string& output);

private:
    int pid { -1 };
    bool reaped { false };
    int status { -1 };
};
