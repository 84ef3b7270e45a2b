#include "app/LocalServer.h"

#include "platform/Log.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {
using Clock = std::chrono::steady_clock;

int OpenProcess(pid_t pid)
{
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
}

int MillisecondsUntil(Clock::time_point deadline)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits until a process (our child or not) has ended, on its process descriptor.
bool WaitForProcess(pid_t pid, int timeoutMs)
{
    int fd = OpenProcess(pid);
    if (fd < 0)
        return errno == ESRCH;
    pollfd p { fd, POLLIN, 0 };
    int ready = poll(&p, 1, timeoutMs);
    close(fd);
    return ready > 0;
}

std::string ReadLine(const fs::path& path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// The command line of a running process, its arguments joined by spaces.
std::string CommandLine(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (char& c : text)
        if (c == '\0')
            c = ' ';
    return text;
}
}

bool LocalServer::StopOrphan(const std::string& profileDir, const std::string& serverExecutable)
{
    const fs::path file = fs::path(profileDir) / PidFile;
    const std::string text = ReadLine(file);
    if (text.empty())
        return false;
    pid_t orphan = 0;
    try {
        orphan = static_cast<pid_t>(std::stol(text));
    } catch (const std::exception&) {
        orphan = 0;
    }
    // Only a server of this game on this very database is stopped: the number may long since
    // belong to another program.
    const std::string db = "sqlite:" + (fs::path(profileDir) / Database).string();
    const std::string command = orphan > 1 ? CommandLine(orphan) : "";
    std::error_code ec;
    if (command.find(fs::path(serverExecutable).filename().string()) == std::string::npos
        || command.find(" --db " + db + " ") == std::string::npos) {
        fs::remove(file, ec);
        return false;
    }
    Log::Warn("LocalServer: an account server from an earlier game (pid {}) still runs on {}; stopping it",
        orphan, db);
    kill(orphan, SIGTERM);
    if (!WaitForProcess(orphan, 3000)) {
        kill(orphan, SIGKILL);
        WaitForProcess(orphan, 1000);
    }
    fs::remove(file, ec);
    return true;
}

std::string LocalServer::Start(const std::string& profileDir, const std::string& serverExecutable)
{
    if (!fs::exists(serverExecutable)) {
        error = "no account server at " + serverExecutable;
        return {};
    }
    StopOrphan(profileDir, serverExecutable);
    const fs::path ready = fs::path(profileDir) / ReadyFile;
    std::error_code ec;
    fs::remove(ready, ec);
    const std::string db = "sqlite:" + (fs::path(profileDir) / Database).string();
    const std::string log = (fs::path(profileDir) / "server.log").string();
    const pid_t parent = getpid();
    std::vector<std::string> args { serverExecutable, "serve", "--listen", "127.0.0.1:0", "--db", db,
        "--ready-file", ready.string(), "--parent-pid", std::to_string(parent) };
#ifdef RUNEDEEP_DATA_DIR
    // The server finds its data beside a build inside the source tree by itself; a build
    // elsewhere points it at the tree it was built from.
    if (fs::exists(fs::path(RUNEDEEP_DATA_DIR) / "goods.json")) {
        args.push_back("--data");
        args.push_back(RUNEDEEP_DATA_DIR);
    }
#endif
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    // The folder is watched before the server starts, so that its ready file cannot slip by.
    int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (watch >= 0)
        inotify_add_watch(watch, profileDir.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE);

    int logFd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    // Between fork and exec only calls that are safe in a copy of a threaded process.
    pid = fork();
    if (pid == 0) {
        // The server ends when the game does, however the game ends; and if the game is
        // already gone, it does not start at all.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(1);
        if (logFd >= 0) {
            dup2(logFd, STDOUT_FILENO);
            dup2(logFd, STDERR_FILENO);
        }
        execve(argv[0], argv.data(), environ);
        _exit(127);
    }
    if (logFd >= 0)
        close(logFd);
    if (pid < 0) {
        pid = -1;
        error = std::string("cannot start ") + serverExecutable + ": " + std::strerror(errno);
        if (watch >= 0)
            close(watch);
        return {};
    }
    processFd = OpenProcess(pid);
    pidFile = (fs::path(profileDir) / PidFile).string();
    std::ofstream(pidFile, std::ios::trunc) << pid << '\n';

    // The server writes its address once it listens: wait for the folder to say so, or for the
    // server to end, whichever comes first.
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    std::string address;
    for (;;) {
        address = ReadLine(ready);
        if (!address.empty())
            break;
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            pid = -1;
            error = "the account server stopped at once; see " + log;
            break;
        }
        const int left = MillisecondsUntil(deadline);
        if (left == 0) {
            error = "the account server did not start in time; see " + log;
            break;
        }
        pollfd waits[2] = { { watch, POLLIN, 0 }, { processFd, POLLIN, 0 } };
        // Without a watch of the folder (inotify unavailable) the file is looked at every few
        // milliseconds instead.
        poll(waits, 2, watch >= 0 && processFd >= 0 ? left : std::min(left, 10));
        char events[4096];
        while (watch >= 0 && read(watch, events, sizeof events) > 0) { }
    }
    if (watch >= 0)
        close(watch);
    if (!address.empty())
        return "http://" + address;
    Stop();
    return {};
}

bool LocalServer::WaitForExit(int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int status = 0;
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid || (done < 0 && errno == ECHILD))
            return true;
        const int left = MillisecondsUntil(deadline);
        if (left == 0)
            return false;
        if (processFd >= 0) {
            pollfd p { processFd, POLLIN, 0 };
            poll(&p, 1, left);
        } else {
            poll(nullptr, 0, std::min(left, 5));
        }
    }
}

void LocalServer::Stop()
{
    if (pid > 0) {
        const auto begin = Clock::now();
        kill(pid, SIGTERM);
        if (!WaitForExit(3000)) {
            Log::Warn("LocalServer: the account server (pid {}) did not stop in 3 s; killing it", pid);
            kill(pid, SIGKILL);
            WaitForExit(2000);
        }
        Log::Info("LocalServer: the account server stopped in {} ms",
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - begin).count());
        pid = -1;
    }
    if (processFd >= 0)
        close(processFd);
    processFd = -1;
    if (!pidFile.empty()) {
        std::error_code ec;
        fs::remove(pidFile, ec);
        pidFile.clear();
    }
}
