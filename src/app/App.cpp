#include "app/App.h"

#include "app/LocalServer.h"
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

bool HasDisplay()
{
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}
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
    localServer.Stop();
    std::printf("Profile folder: %s\n", settings.profileDir.c_str());
    return status;
}
