/*
 * Runs the built game on a virtual X display and turns the pictures it saves into numbers.
 * RunDesktopGame puts together a command line and an environment, starts the process in a group of
 * its own, polls until it ends or its time is up, and returns the exit status with the log from
 * the profile folder. Screenshot decodes a PNG into RGBA bytes, from which its other methods work
 * out contrast, difference, brightness and colour share. The remaining helpers prepare folders and
 * scripts and look for the tools a run needs.
 */
#include "DesktopHarness.h"

#include <png.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// POSIX leaves it to the program to declare this; RunDesktopGame copies from it to build the
// child's environment.
extern char** environ;

namespace fs = std::filesystem;

// Returns false for a file that cannot be opened or decoded; width and height change only after
// the whole picture has been read.
bool Screenshot::Load(const std::string& path)
{
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    // The format must be set before the size is computed. libpng converts to it whatever the file
    // holds, so the other methods can count on four bytes per pixel and no padding between rows.
    image.format = PNG_FORMAT_RGBA;
    rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return true;
}

// Standard deviation of the pixels' brightness, taken in one pass from the sum and the sum of
// squares. Half black and half white gives a mean of 127.5, a mean square of 32512.5 and so a
// result of 127.5.
double Screenshot::Contrast() const
{
    if (rgba.empty())
        return 0;
    double sum = 0, sq = 0;
    size_t n = rgba.size() / 4;
    for (size_t i = 0; i < n; ++i) {
        double l = (rgba[i * 4] + rgba[i * 4 + 1] + rgba[i * 4 + 2]) / 3.0;
        sum += l;
        sq += l * l;
    }
    double mean = sum / static_cast<double>(n);
    // Rounding can push the variance of a flat picture just below zero, where sqrt would give NaN.
    return std::sqrt(std::max(0.0, sq / static_cast<double>(n) - mean * mean));
}

double Screenshot::DifferenceFrom(const Screenshot& other) const
{
    // Pictures that cannot be compared, two empty ones included, get the largest possible
    // difference.
    if (other.width != width || other.height != height || rgba.empty())
        return 255;
    double d = 0;
    for (size_t i = 0; i < rgba.size(); ++i)
        if (i % 4 != 3)
            d += std::abs(static_cast<int>(rgba[i]) - static_cast<int>(other.rgba[i]));
    // Alpha was skipped, so the divisor counts three channels per pixel: 8 bytes are 2 pixels and
    // 6 channels.
    return d / static_cast<double>(rgba.size() / 4 * 3);
}

// The fractions must lie within 0..1, since the bounds are not clamped to the picture as they are
// in Share. The far edge is exclusive: 0.25 to 0.5 of a width of 1280 covers columns 320 to 639.
double Screenshot::MeanBrightness(double x0, double y0, double x1, double y1) const
{
    int ax = static_cast<int>(x0 * width), bx = static_cast<int>(x1 * width);
    int ay = static_cast<int>(y0 * height), by = static_cast<int>(y1 * height);
    double sum = 0;
    long n = 0;
    for (int y = ay; y < by; ++y)
        for (int x = ax; x < bx; ++x) {
            size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
            sum += (rgba[i] + rgba[i + 1] + rgba[i + 2]) / 3.0;
            ++n;
        }
    return n ? sum / n : 0;
}

double Screenshot::Share(
    double x0, double y0, double x1, double y1, bool (*test)(uint8_t, uint8_t, uint8_t)) const
{
    int ax = static_cast<int>(x0 * width), bx = static_cast<int>(x1 * width);
    int ay = static_cast<int>(y0 * height), by = static_cast<int>(y1 * height);
    long hits = 0, n = 0;
    // Parts of the rectangle outside the picture count neither as hits nor in the total.
    for (int y = std::max(0, ay); y < std::min(by, height); ++y)
        for (int x = std::max(0, ax); x < std::min(bx, width); ++x) {
            size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
            hits += test(rgba[i], rgba[i + 1], rgba[i + 2]) ? 1 : 0;
            ++n;
        }
    // An empty rectangle or a picture that was not loaded gives 0 and avoids dividing by zero.
    return n ? static_cast<double>(hits) / static_cast<double>(n) : 0;
}

std::string WriteScript(const std::string& dir, const std::string& name, const std::string& text)
{
    std::string path = (fs::path(dir) / name).string();
    // The temporary stream closes at the end of this statement, so the script is written out
    // before the game is given its path.
    std::ofstream(path) << text;
    return path;
}

// The fallback is a relative path, so without the variable the tests must run from the folder that
// holds build.
std::string BinDir()
{
    const char* dir = std::getenv("RUNEDEEP_BIN_DIR");
    return dir ? dir : "build/bin";
}

std::string FreshDir(const std::string& name)
{
    // The process id keeps test programs running side by side apart. Within one process a repeated
    // name means the same folder, emptied again.
    fs::path dir = fs::temp_directory_path() / ("runedeep-desktop-" + name + "-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir.string();
}

bool HaveXvfb()
{
    // command is a shell builtin, which works here because std::system goes through the shell.
    return std::system("command -v xvfb-run >/dev/null 2>&1") == 0;
}

bool HaveKeyring()
{
    return std::system("command -v dbus-run-session >/dev/null 2>&1 && command -v gnome-keyring-daemon "
                       ">/dev/null 2>&1")
        == 0;
}

GameRun RunDesktopGame(const std::string& profileDir, const std::vector<std::string>& args, int seconds,
    int width, int height, int screenWidth, int screenHeight)
{
    // Each axis takes the larger value, so the default of 0 gives a screen as big as the window,
    // while 1280x720 with 1920x1080 asked for gives 1920x1080x24.
    std::string screen = "-screen 0 " + std::to_string(std::max(width, screenWidth)) + "x"
        + std::to_string(std::max(height, screenHeight)) + "x24";
    std::vector<std::string> argv;
    // The game keeps the account password in the Secret Service. A private session bus with an
    // unlocked keyring answers it; without one, the desktop's keyring would ask for a password
    // that nobody types.
    fs::path home = fs::path(profileDir) / "home", runtime = fs::path(profileDir) / "runtime";
    fs::create_directories(home / ".cache");
    fs::create_directories(home / ".local/share/keyrings");
    fs::create_directories(runtime);
    // A runtime directory is expected to be open to its owner alone, whatever the umask made of
    // it.
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    // The commands nest from the outside in: session bus, shell, xvfb-run, game. The shell starts
    // the keyring and then exec replaces it with the remaining arguments. The last "sh" only fills
    // $0; without it xvfb-run would be taken for that and dropped from "$@".
    if (HaveKeyring())
        argv = { "dbus-run-session", "--", "sh", "-c",
            "eval \"$(printf '\\n' | gnome-keyring-daemon --unlock --components=secrets --daemonize)\" "
            ">/dev/null; exec \"$@\"",
            "sh" };
    for (std::string a : { "xvfb-run", "-a", "-s" })
        argv.push_back(a);
    for (std::string a :
        { screen, BinDir() + "/runedeep", std::string("--profile-dir"), profileDir, std::string("--fixed-dt"),
            std::string("0.0166667"), std::string("--set"), "window_width=" + std::to_string(width),
            std::string("--set"), "window_height=" + std::to_string(height) })
        argv.push_back(a);
    argv.insert(argv.end(), args.begin(), args.end());
    // These pointers lead into the strings of argv, which must not change until the process is
    // started.
    std::vector<char*> cargv;
    for (auto& a : argv)
        cargv.push_back(a.data());
    cargv.push_back(nullptr);

    std::vector<std::string> env;
    // Three of these names are set anew below, and a duplicate would leave open which value
    // counts. The bus address is dropped for good, so the game does not find the desktop's own
    // session bus.
    for (char** e = environ; *e; ++e)
        if (std::string v = *e; v.rfind("ASAN_OPTIONS=", 0) != 0 && v.rfind("HOME=", 0) != 0
            && v.rfind("XDG_RUNTIME_DIR=", 0) != 0 && v.rfind("DBUS_SESSION_BUS_ADDRESS=", 0) != 0)
            env.emplace_back(*e);
    env.push_back("SDL_AUDIODRIVER=dummy");
    env.push_back("HOME=" + home.string());
    env.push_back("XDG_RUNTIME_DIR=" + runtime.string());
    // The X server's GL driver keeps allocations for the life of the process; in the sanitizer
    // build they would read as leaks of ours. Memory errors still abort the run.
    env.push_back("ASAN_OPTIONS=detect_leaks=0:abort_on_error=1");
    std::vector<char*> cenv;
    for (auto& e : env)
        cenv.push_back(e.data());
    cenv.push_back(nullptr);

    GameRun run;
    pid_t pid;
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Its own process group, so a time-out takes Xvfb down with it.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    // Group 0 makes the child the leader of a new group numbered like its pid, which kill(-pid)
    // relies on.
    posix_spawnattr_setpgroup(&attr, 0);
    // A failed start returns the untouched result, with exit status -1 and an empty log.
    if (posix_spawnp(&pid, cargv[0], nullptr, &attr, cargv.data(), cenv.data()) != 0)
        return run;
    posix_spawnattr_destroy(&attr);
    const auto started = std::chrono::steady_clock::now();
    auto deadline = started + std::chrono::seconds(seconds);
    int status = 0;
    for (;;) {
        // WNOHANG makes this return 0 while the child still runs, so the loop can watch the
        // deadline too.
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            // Death by a signal is reported as shells do it: SIGABRT, 6, becomes 134.
            run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(-pid, SIGKILL);
            // The killed child still has to be collected, or it would remain as a zombie.
            waitpid(pid, &status, 0);
            // Keeps a time-out distinct from the -1 of a run that never started.
            run.exitStatus = -2;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Read once the process is gone, so nothing more is being added; a missing file leaves the log
    // empty.
    std::ifstream log(fs::path(profileDir) / "runedeep.log");
    std::stringstream ss;
    ss << log.rdbuf();
    run.log = ss.str();
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return run;
}
