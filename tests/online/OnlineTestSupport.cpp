#include "OnlineTestSupport.h"

#include "platform/HttpClient.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

extern char** environ;

namespace OnlineTest {

namespace fs = std::filesystem;

ScratchDir::ScratchDir(const std::string& prefix)
{
    std::random_device device;
    fs::path dir = fs::temp_directory_path() / (prefix + "-" + std::to_string(getpid()) + "-" + std::to_string(device()));
    fs::create_directories(dir);
    root = dir.string();
}

ScratchDir::~ScratchDir()
{
    std::error_code ec;
    fs::remove_all(root, ec);
}

std::string ScratchDir::Path(const std::string& name) const { return (fs::path(root) / name).string(); }

int Run(const std::vector<std::string>& args, const std::string& logFile)
{
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string sink = logFile.empty() ? "/dev/null" : logFile;
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, sink.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool MakeCertificate(const std::string& certFile, const std::string& keyFile, const std::string& altNames)
{
    return Run({ "openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", keyFile, "-out", certFile,
               "-days", "2", "-subj", "/CN=runedeep-test", "-addext", "subjectAltName=" + altNames, "-addext",
               "basicConstraints=critical,CA:TRUE" })
        == 0;
}

bool PollUntilDone(HttpClient& client, const WebRequest& request, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!request.isDone && std::chrono::steady_clock::now() < end) {
        client.Poll();
        if (!request.isDone)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return request.isDone;
}

}
