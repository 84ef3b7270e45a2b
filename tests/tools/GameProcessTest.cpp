// The game as a process among others: one game per profile folder, an account server that
// never outlives its game, and an autoplay run that fails when its progress did not reach the
// disk.
#include "EngineTest.h"
#include "ProgramRun.h"
#include "ScratchMount.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// A program started in the background, its output going to a file; killed at the end if it
// still runs.
class Background {
public:
    Background(const std::vector<std::string>& args, const std::string& log)
    {
        std::vector<char*> argv;
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        pid = fork();
        if (pid == 0) {
            int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(fd, STDOUT_FILENO);
            dup2(fd, STDERR_FILENO);
            execv(argv[0], argv.data());
            _exit(127);
        }
    }
    ~Background()
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    // Waits for the program's end; its status, or -1 after a signal or a timeout.
    int Wait(int timeoutMs = 10000)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        int status = 0;
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline)
                return -2;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    pid_t pid { -1 };
};

// Whether a process (anyone's) has ended within the time, seen on its process descriptor.
bool Ends(pid_t pid, int timeoutMs)
{
    int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0)
        return true;
    pollfd p { fd, POLLIN, 0 };
    bool ended = poll(&p, 1, timeoutMs) > 0;
    close(fd);
    return ended;
}

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

bool WaitFor(const std::function<bool()>& done, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

class GameProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/runedeep-process-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        scratch = pattern;
        profile = scratch + "/profile";
        fs::create_directories(profile);
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(scratch, ec);
    }
    // The game headless until it is stopped, with its embedded server; returns once the server
    // listens.
    std::unique_ptr<Background> StartGame()
    {
        // What an earlier game of the test left is no sign of this one.
        fs::remove(fs::path(profile) / "server.ready");
        auto game
            = std::make_unique<Background>(std::vector<std::string> { BuiltProgram("runedeep"), "--headless",
                                               "--frames", "0", "--profile-dir", profile },
                scratch + "/game.log");
        EXPECT_TRUE(WaitFor([&] { return fs::exists(fs::path(profile) / "server.ready"); }, 15000))
            << ReadAll(scratch + "/game.log");
        return game;
    }
    pid_t ServerPid()
    {
        return static_cast<pid_t>(std::atol(ReadAll(fs::path(profile) / "server.pid").c_str()));
    }

    std::string scratch, profile;
};
}

TEST_F(GameProcessTest, ASecondGameOnOneProfileFolderIsRefused)
{
    auto first = StartGame();
    const std::string prefsBefore = ReadAll(fs::path(profile) / "prefs.db");
    ProgramResult second
        = RunProgram({ BuiltProgram("runedeep"), "--headless", "--frames", "5", "--profile-dir", profile });
    EXPECT_EQ(second.status, 1) << second.output;
    EXPECT_NE(second.output.find("This profile is already open in another Runedeep (pid "
                  + std::to_string(first->pid) + ")"),
        std::string::npos)
        << second.output;
    EXPECT_EQ(ReadAll(fs::path(profile) / "prefs.db"), prefsBefore) << "the second game touched nothing";
    kill(first->pid, SIGTERM);
    EXPECT_EQ(first->Wait(), 0) << "a stop signal ends the game as quitting does";
    // Once the first game is gone, the folder is free again.
    ProgramResult third
        = RunProgram({ BuiltProgram("runedeep"), "--headless", "--frames", "5", "--profile-dir", profile });
    EXPECT_EQ(third.status, 0) << third.output;
}

TEST_F(GameProcessTest, AKilledGameLeavesNoServerBehind)
{
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        auto game = StartGame();
        const pid_t server = ServerPid();
        ASSERT_GT(server, 1);
        ASSERT_FALSE(Ends(server, 0)) << "the server runs while the game does; its log:\n"
                                      << ReadAll(fs::path(profile) / "server.log");
        kill(game->pid, SIGKILL);
        game->Wait();
        // Seconds, not milliseconds, are allowed: a sanitizer build on a loaded machine is slow.
        EXPECT_TRUE(Ends(server, 10000)) << "the server outlived its game; its log:\n"
                                         << ReadAll(fs::path(profile) / "server.log");
        // It ends cleanly: in the sanitizer build a fault on the way out shows in its log.
        const std::string log = ReadAll(fs::path(profile) / "server.log");
        EXPECT_EQ(log.find("ERROR: AddressSanitizer"), std::string::npos) << log;
        EXPECT_EQ(log.find("runtime error"), std::string::npos) << log;
    }
}

TEST_F(GameProcessTest, AServerLeftByAnEarlierGameIsStoppedAtTheNextStart)
{
    // A server of an earlier game, started as that game would have, still on the database.
    const std::string db = "sqlite:" + profile + "/server.db";
    Background orphan({ BuiltProgram("runedeep-server"), "serve", "--listen", "127.0.0.1:0", "--db", db,
                          "--ready-file", scratch + "/orphan.ready", "--data", SourceDir() + "/data" },
        scratch + "/orphan.log");
    ASSERT_TRUE(WaitFor([&] { return fs::exists(scratch + "/orphan.ready"); }, 15000))
        << ReadAll(scratch + "/orphan.log");
    std::ofstream(fs::path(profile) / "server.pid") << orphan.pid << "\n";
    // A number in the file that now belongs to another program is left alone.
    Background stranger({ "/bin/sleep", "30" }, scratch + "/sleep.log");

    ProgramResult game
        = RunProgram({ BuiltProgram("runedeep"), "--headless", "--frames", "5", "--profile-dir", profile });
    EXPECT_EQ(game.status, 0) << game.output;
    EXPECT_EQ(orphan.Wait(5000), 0) << "the orphan was stopped and ended well";

    std::ofstream(fs::path(profile) / "server.pid") << stranger.pid << "\n";
    game = RunProgram({ BuiltProgram("runedeep"), "--headless", "--frames", "5", "--profile-dir", profile });
    EXPECT_EQ(game.status, 0) << game.output;
    EXPECT_FALSE(Ends(stranger.pid, 0)) << "a process that is no server of this folder is never stopped";
}

TEST_F(GameProcessTest, TheAutoplayFailsWhenItsLastSaveDidNotReachTheDisk)
{
    ScratchMount disk(16 * 1024 * 1024);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Why();
    const std::string folder = disk.Root();
    // The preferences file exists and is read-only, as a file without write permission is.
    ProgramResult first
        = RunProgram({ BuiltProgram("runedeep"), "--headless", "--frames", "1", "--profile-dir", folder });
    ASSERT_EQ(first.status, 0) << first.output;
    ASSERT_TRUE(disk.BindReadOnly(disk.Path("prefs.db")));
    ProgramResult play = RunProgram({ BuiltProgram("runedeep"), "--headless", "--autoplay", "--stages", "1",
                                        "--seed", "3", "--profile-dir", folder },
        {}, 300);
    EXPECT_NE(play.status, 0) << play.output;
    EXPECT_NE(
        play.output.find("autoplay: the last save failed: the save file is read-only"), std::string::npos)
        << play.output;
    ASSERT_TRUE(disk.Unbind(disk.Path("prefs.db")));
    ProgramResult decoded = RunProgram({ BuiltProgram("runedeep-save"), "decode", "--profile-dir", folder });
    EXPECT_NE(decoded.status, 0) << "nothing reached the file: " << decoded.output;
}
