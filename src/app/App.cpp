#include "app/App.h"

#include "app/LocalServer.h"
#include "app/ProfileLock.h"
#include "content/InstallContent.h"
#include "platform/AdsService.h"
#include "platform/CurlHttpClient.h"
#include "platform/Log.h"
#include "platform/Platform.h"
#include "platform/Random.h"
#include "platform/SceneManager.h"
#include "platform/SecretCredentialStore.h"
#include "platform/Settings.h"
#include "platform/Time.h"
#include "platform/World.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

// Backends the app can run on; each lives in its own file.
int RunHeadless(const AppOptions& options);
int RunDesktop(const AppOptions& options);

namespace {
std::string ServerBeside(const std::string& executablePath)
{
    std::error_code ec;
    fs::path self = fs::canonical("/proc/self/exe", ec);
    if (ec)
        self = fs::absolute(executablePath);
    return (self.parent_path() / "runedeep-server").string();
}

volatile std::sig_atomic_t stopSignal = 0;

// SIGTERM, SIGINT and SIGHUP end the game the way quitting does, so that the last save is
// written and the account server stopped.
void WatchStopSignals()
{
    struct sigaction action { };
    action.sa_handler = [](int signal) { stopSignal = signal; };
    sigemptyset(&action.sa_mask);
    for (int signal : { SIGTERM, SIGINT, SIGHUP })
        sigaction(signal, &action, nullptr);
}

bool HasDisplay()
{
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}
}

bool StopSignalled()
{
    return stopSignal != 0;
}

int RunApp(const AppOptions& options, const std::string& executablePath)
{
    // The profile folder, the preferences file with the account and every other file the game
    // makes are its player's alone.
    umask(077);
    Settings& settings = Settings::Current();
    settings.profileDir = options.profileDir.empty() ? Settings::DefaultProfileDir() : options.profileDir;
    std::error_code ec;
    fs::create_directories(settings.profileDir, ec);
    if (ec) {
        std::fprintf(stderr, "runedeep: cannot create the profile folder %s: %s\n", settings.profileDir.c_str(),
            ec.message().c_str());
        return 1;
    }
    // A settings file the player names must be there; the profile folder's own may be absent.
    if (!options.configFile.empty() && !fs::is_regular_file(options.configFile, ec)) {
        std::fprintf(stderr, "runedeep: --config: no settings file %s\n", options.configFile.c_str());
        return 1;
    }
    std::string config = options.configFile.empty() ? (fs::path(settings.profileDir) / Settings::SettingsFile).string()
                                                    : options.configFile;
    if (auto err = settings.LoadFile(config); !err.empty()) {
        std::fprintf(stderr, "runedeep: %s\n", err.c_str());
        return 1;
    }
    for (const auto& kv : options.overrides) {
        auto eq = kv.find('=');
        std::string err = eq == std::string::npos ? "--set takes key=value, got '" + kv + "'"
                                                  : settings.Apply(kv.substr(0, eq), kv.substr(eq + 1));
        if (!err.empty()) {
            std::fprintf(stderr, "runedeep: %s\n", err.c_str());
            return 1;
        }
    }
    settings.profileDir = options.profileDir.empty() ? settings.profileDir : options.profileDir;
    if (!options.serverUrl.empty())
        settings.serverUrl = options.serverUrl;
    if (options.seed)
        settings.seed = options.seed;

    // Nothing of the folder is touched before the lock is held: a second game would otherwise
    // set aside or rewrite what the first one is using.
    ProfileLock lock;
    if (!lock.Acquire(settings.profileDir)) {
        std::fprintf(stderr, "%s\n", lock.Error().c_str());
        return 1;
    }
    WatchStopSignals();

    Log::SetFile((fs::path(settings.profileDir) / "runedeep.log").string());
    Log::Info("App: profile folder {}", settings.profileDir);

    auto prefs = std::make_shared<SqlitePreferences>((fs::path(settings.profileDir) / Settings::PreferencesFile).string());
    if (!prefs->IsOpen()) {
        std::fprintf(stderr, "runedeep: cannot open the profile in %s: %s\n", settings.profileDir.c_str(),
            prefs->Error().c_str());
        return 1;
    }
    Platform::SetPreferences(prefs);
    Platform::SetKind(Platform::KindFromName(settings.platformKind));
    Platform::SetBrowser(std::make_shared<SystemBrowser>());
    Platform::SetCredentials(std::make_shared<SecretCredentialStore>());
    Platform::SetHttp(std::make_shared<CurlHttpClient>());
    Platform::SetAds(std::make_shared<SimulatedAdsService>(settings.adsVideoSeconds));
    Random::InitState(settings.seed.value_or(
        static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count())));

    LocalServer localServer;
    if (settings.serverUrl.empty()) {
        settings.serverUrl = localServer.Start(settings.profileDir, ServerBeside(executablePath));
        if (settings.serverUrl.empty())
            Log::Warn("App: playing offline: {}", localServer.Error());
        else
            Log::Info("App: embedded account server at {}", settings.serverUrl);
    }

    InstallContent();

    bool headless = options.headless || !HasDisplay();
    int status = headless ? RunHeadless(options) : RunDesktop(options);
    // The exit waits for the last write of the profile.
    if (!prefs->Flush()) {
        std::fprintf(
            stderr, "runedeep: the last save did not reach the disk: %s\n", prefs->WriteProblem().c_str());
        Log::Error("App: the last save did not reach the disk: {}", prefs->WriteProblem());
    }
    // The game's open connections are closed first, so that the server has none to wait out.
    Platform::SetHttp(nullptr);
    localServer.Stop();
    // The preferences' writer thread ends here, before the process's own teardown begins.
    Platform::SetPreferences(std::make_shared<MemoryPreferences>());
    prefs.reset();
    std::printf("Profile folder: %s\n", settings.profileDir.c_str());
    return status;
}
