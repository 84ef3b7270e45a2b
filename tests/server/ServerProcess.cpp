/*
 * Launches the server binary as a child of the test process and tracks it until it is reaped. The
 * constructor forks and execs through Spawn, with both output streams sent to a log file. Running,
 * Wait and the destructor share pid, reaped and status: once waitpid has collected the child,
 * reaped keeps later calls from signalling or waiting for a pid the system may have given to
 * another process. RunToEnd wraps the whole cycle for commands that end by themselves.
 */
#include "ServerProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace {

int Spawn(const std::vector<std::string>& args, const std::string& logFile)
{
    std::vector<char*> argv;
    // Two extra slots: the program name in front and the null pointer that execv needs at the end.
    argv.reserve(args.size() + 2);
    std::string binary = ServerProcess::Binary();
    argv.push_back(binary.data());
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const int pid = fork();
    if (pid < 0)
        throw std::runtime_error("ServerProcess: fork failed");
    if (pid == 0) {
        const int fd = open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
            close(fd);
        }
        // execv returns only on failure. _exit then skips the exit handlers and stdio buffers
        // copied from the parent, and Wait reports 127.
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

} // namespace

std::string ServerProcess::Binary()
{
    const char* bin = std::getenv("RUNEDEEP_SERVER_BIN");
    return bin ? bin : "runedeep-server";
}

ServerProcess::ServerProcess(const std::vector<std::string>& args, const std::string& logFile)
    : pid(Spawn(args, logFile))
{
}

ServerProcess::~ServerProcess()
{
    if (!reaped && pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

std::string ServerProcess::WaitForReadyFile(const std::string& path, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        std::ifstream in(path);
        std::string address;
        if (in >> address && !address.empty())
            return address;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {};
}

void ServerProcess::Signal(int signal)
{
    if (!reaped)
        kill(pid, signal);
}

bool ServerProcess::Running()
{
    if (reaped)
        return false;
    int s = 0;
    if (waitpid(pid, &s, WNOHANG) == pid) {
        reaped = true;
        // Death by a signal is told apart from a normal exit: SIGKILL, number 9, becomes 137.
        status = WIFEXITED(s) ? WEXITSTATUS(s) : 128 + WTERMSIG(s);
        return false;
    }
    return true;
}

int ServerProcess::Wait(int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Running()) {
        if (std::chrono::steady_clock::now() >= end) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            reaped = true;
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return status;
}

int ServerProcess::RunToEnd(const std::vector<std::string>& args, std::string& output)
{
    char name[] = "/tmp/runedeep-server-out-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0)
        throw std::runtime_error("ServerProcess: mkstemp failed");
    close(fd);
    int code = -1;
    {
        ServerProcess p(args, name);
        // A command still running after 30 seconds is killed and yields -1.
        code = p.Wait(30000);
    }
    std::ifstream in(name);
    std::ostringstream text;
    text << in.rdbuf();
    output = text.str();
    unlink(name);
    return code;
}
