#include "app/LocalServer.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

std::string LocalServer::Start(const std::string& profileDir, const std::string& serverExecutable)
{
    namespace fs = std::filesystem;
    if (!fs::exists(serverExecutable)) {
        error = "no account server at " + serverExecutable;
        return {};
    }
    fs::path ready = fs::path(profileDir) / "server.ready";
    fs::remove(ready);
    std::string db = "sqlite:" + (fs::path(profileDir) / "server.db").string();
    std::string log = (fs::path(profileDir) / "server.log").string();
    std::vector<std::string> args { serverExecutable, "serve", "--listen", "127.0.0.1:0", "--db", db, "--ready-file",
        ready.string() };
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

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    int rc = posix_spawn(&pid, serverExecutable.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        pid = -1;
        error = "cannot start " + serverExecutable;
        return {};
    }
    // The server writes its address once it listens; give it a few seconds.
    for (int i = 0; i < 200; ++i) {
        std::ifstream in(ready);
        std::string address;
        if (in && std::getline(in, address) && !address.empty())
            return "http://" + address;
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            pid = -1;
            error = "the account server stopped at once; see " + log;
            return {};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    error = "the account server did not start in time; see " + log;
    Stop();
    return {};
}

void LocalServer::Stop()
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            pid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
}
