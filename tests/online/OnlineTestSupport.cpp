/*
 * Gives the online tests their surroundings: scratch folders, outside programs run without a
 * shell, a fake account server, and a world that can be ticked while real time passes. FakeServer
 * answers requests from a table keyed by URL path and records them, so a test sets its answers
 * first, ticks, then inspects what was sent. Run blocks until its program ends, while ChildProcess
 * leaves it running and collects it later. The waiting helpers measure their limits on the steady
 * clock, so a change of the system time doesn't stretch or cut them.
 */
#include "OnlineTestSupport.h"

#include "core/GameState.h"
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
    // The process id and a random number keep test processes running at the same time out of each
    // other's folders.
    std::random_device device;
    fs::path dir = fs::temp_directory_path()
        / (prefix + "-" + std::to_string(getpid()) + "-" + std::to_string(device()));
    fs::create_directories(dir);
    root = dir.string();
}

ScratchDir::~ScratchDir()
{
    // With an error_code, a failed removal is ignored instead of throwing out of the destructor,
    // which would end the process.
    std::error_code ec;
    fs::remove_all(root, ec);
}

std::string ScratchDir::Path(const std::string& name) const
{
    return (fs::path(root) / name).string();
}

int Run(const std::vector<std::string>& args, const std::string& logFile)
{
    // The pointers lead into the strings of args, and the spawn call needs a null pointer at the
    // end of the list.
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string sink = logFile.empty() ? "/dev/null" : logFile;
    posix_spawn_file_actions_addopen(
        &actions, STDOUT_FILENO, sink.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    // Actions run in the order they were added: stderr must be copied from stdout after stdout has
    // been redirected, or it would keep the parent's stream.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    // The "p" variant looks up a bare name such as openssl in PATH.
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    // A program ended by a signal gives -1, like one that couldn't start; real exit statuses are
    // never negative.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool MakeCertificate(const std::string& certFile, const std::string& keyFile, const std::string& altNames)
{
    return Run({ "openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", keyFile, "-out",
               certFile, "-days", "2", "-subj", "/CN=runedeep-test", "-addext", "subjectAltName=" + altNames,
               "-addext", "basicConstraints=critical,CA:TRUE" })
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

#include "core/UIScript.h"
#include "platform/GameObject.h"
#include "platform/Platform.h"
#include "platform/Settings.h"
#include "platform/Time.h"

namespace OnlineTest {

FakeServer::FakeServer()
{
    client = std::make_shared<MemoryHttpClient>();
    // The handler holds this while the platform shares the client, so no request may be made once
    // the FakeServer is gone.
    client->SetHandler([this](const HttpRequest& request) {
        // Recorded before the lookup, so requests without an answer are counted too.
        seen.push_back({ request, Time::realtimeSinceStartup(), Time::frameCount() });
        auto found = answers.find(PathOf(request.url));
        if (found == answers.end())
            return MemoryHttpClient::Answer { 0, "", "Could not connect to server" };
        return found->second;
    });
    Platform::SetHttp(client);
    Settings::Current().serverUrl = "https://accounts.runedeep.test";
}

std::string FakeServer::PathOf(const std::string& url)
{
    const auto scheme = url.find("://");
    const auto slash = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    if (slash == std::string::npos)
        return "/";
    const auto query = url.find('?', slash);
    return url.substr(slash, query == std::string::npos ? std::string::npos : query - slash);
}

size_t FakeServer::Count(const std::string& path) const
{
    size_t n = 0;
    for (const auto& s : seen)
        n += PathOf(s.request.url) == path;
    return n;
}

const HttpRequest* FakeServer::Last(const std::string& path) const
{
    // Newest first. The pointer leads into seen and holds only until the next request is recorded,
    // which may move the elements.
    for (auto it = seen.rbegin(); it != seen.rend(); ++it)
        if (PathOf(it->request.url) == path)
            return &it->request;
    return nullptr;
}

AlertLine::AlertLine()
{
    GameObject* bar = GameObject::Create("TopBar");
    GameObject* line = GameObject::Create("Alert", bar);
    text = line->AddComponent<::Text>();
    bar->AddComponent<UIScript>()->textAllert = text;
}

std::string AlertLine::Shown() const
{
    return text && text->gameObject()->activeSelf() ? text->text : std::string();
}

std::string Field(const HttpRequest& request, const std::string& name)
{
    for (const auto& [k, v] : request.form)
        if (k == name)
            return v;
    return "<missing>";
}

}

#include "platform/World.h"

#include <csignal>
#include <fstream>
#include <sstream>

namespace OnlineTest {

ChildProcess::ChildProcess(const std::vector<std::string>& args, const std::string& logFile)
{
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(
        &actions, STDOUT_FILENO, logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t child = -1;
    // Unlike Run, this takes argv[0] as a path without searching PATH. On failure pid stays -1, so
    // Started and Running return false.
    if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0)
        pid = child;
    posix_spawn_file_actions_destroy(&actions);
}

bool ChildProcess::Running()
{
    if (pid <= 0)
        return false;
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
        // The child is collected now and its number may be reused, so it is forgotten before the
        // destructor could signal another process.
        pid = -1;
        return false;
    }
    return true;
}

ChildProcess::~ChildProcess()
{
    if (!Running())
        return;
    kill(pid, SIGTERM);
    // 250 rounds of 20 ms give the child about 5 seconds to end by itself before SIGKILL.
    for (int i = 0; i < 250; ++i) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

std::string WaitForLine(const std::string& path, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        std::ifstream in(path);
        std::string line;
        if (in && std::getline(in, line) && !line.empty())
            return line;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {};
}

bool PumpUntil(const std::function<bool()>& done, float realSeconds)
{
    const auto end
        = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(realSeconds * 1000));
    // The condition is asked before the clock, so one that already holds succeeds without a tick,
    // even with a limit of 0.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        // Game time moves 1/60 s per tick however long the frame really took, so it runs apart
        // from the wall time that sets the limit.
        World::Get().Tick(1.f / 60.f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}

#include "platform/SceneManager.h"

namespace OnlineTest {

bool hubLoadedWithFirstEnter = false;
int hubLoads = 0;

void WatchHubLoads()
{
    static bool registered = false;
    hubLoadedWithFirstEnter = false;
    hubLoads = 0;
    // The flag is read at the end of each frame, before a requested scene switch: a game manager
    // of the new hub (when the scene content is installed) clears it again as it wakes.
    World::Get().AddEndOfFrameHook([] {
        if (GameState::isFirstEnter)
            hubLoadedWithFirstEnter = true;
    });
    if (registered)
        return;
    // The scene is registered once per process, while the flag, the counter and the hook are set
    // up on each call.
    registered = true;
    SceneManager::Register("Hub", [] { ++hubLoads; });
}

}
