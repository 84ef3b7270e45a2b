/*
 * Holds one set of device services and the quit state in a single function-local static, and hands
 * the services out by reference through static accessors. Setters replace the shared pointer
 * behind an accessor, so later calls reach the new service. The second half opens web addresses by
 * spawning xdg-open: each child process is remembered, polled on later calls, and its address
 * queued if it fails.
 */
#include "platform/Platform.h"

#include "platform/Log.h"
#include "platform/ProcessState.h"

#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {
struct PlatformState {
    Platform::Kind kind { Platform::Kind::WindowsEditor };
    std::shared_ptr<Preferences> prefs { std::make_shared<MemoryPreferences>() };
    std::shared_ptr<CredentialStore> credentials { std::make_shared<MemoryCredentialStore>() };
    std::shared_ptr<Browser> browser { std::make_shared<RecordingBrowser>() };
    // Unlike the services above, these two start null, so HasHttp() or HasAds() must be true
    // before Http() or Ads() is dereferenced.
    std::shared_ptr<HttpClient> http;
    std::shared_ptr<AdsService> ads;
    std::function<void()> quitHandler;
    bool quitRequested { false };
};

PlatformState& State()
{
    // Built on first call, so the state exists even when another static initializer asks for it
    // first.
    static PlatformState state;
    return state;
}

// Quitting is a per-process event; the services stay with the device.
const bool registered = ProcessState::Register("Platform", [] { State().quitRequested = false; });
}

Platform::Kind Platform::platform()
{
    return State().kind;
}
void Platform::SetKind(Kind kind)
{
    State().kind = kind;
}

Platform::Kind Platform::KindFromName(const std::string& name)
{
    if (name == "android")
        return Kind::Android;
    if (name == "ios")
        return Kind::IPhonePlayer;
    if (name == "webplayer")
        return Kind::WebGLPlayer;
    // Matching is exact and case-sensitive: "Android" or an empty name ends up here too.
    return Kind::WindowsEditor;
}

Preferences& Platform::Prefs()
{
    return *State().prefs;
}
void Platform::SetPreferences(std::shared_ptr<Preferences> prefs)
{
    // Drops this owner of the old store; a reference taken earlier from Prefs() stays valid only
    // while someone else still owns it.
    State().prefs = std::move(prefs);
}

CredentialStore& Platform::Credentials()
{
    return *State().credentials;
}
void Platform::SetCredentials(std::shared_ptr<CredentialStore> store)
{
    State().credentials = std::move(store);
}

Browser& Platform::Browse()
{
    return *State().browser;
}
void Platform::SetBrowser(std::shared_ptr<Browser> browser)
{
    State().browser = std::move(browser);
}

HttpClient& Platform::Http()
{
    return *State().http;
}
void Platform::SetHttp(std::shared_ptr<HttpClient> client)
{
    State().http = std::move(client);
}
bool Platform::HasHttp()
{
    return State().http != nullptr;
}

AdsService& Platform::Ads()
{
    return *State().ads;
}
void Platform::SetAds(std::shared_ptr<AdsService> ads)
{
    State().ads = std::move(ads);
}
bool Platform::HasAds()
{
    return State().ads != nullptr;
}

void Platform::Quit()
{
    // Set before the handler runs, so a handler that asks QuitRequested() already sees true.
    State().quitRequested = true;
    if (State().quitHandler)
        State().quitHandler();
}
bool Platform::QuitRequested()
{
    return State().quitRequested;
}
void Platform::SetQuitHandler(std::function<void()> handler)
{
    State().quitHandler = std::move(handler);
}

void Platform::UseMemoryServices()
{
    // The HTTP client, ads, build kind and quit handler are left as they were.
    auto& s = State();
    s.prefs = std::make_shared<MemoryPreferences>();
    s.credentials = std::make_shared<MemoryCredentialStore>();
    s.browser = std::make_shared<RecordingBrowser>();
}

void SystemBrowser::Reap()
{
    // Openers are reaped here, without ever blocking a frame; one that failed leaves its
    // address to be shown.
    std::erase_if(openers, [this](const Opener& o) {
        int status = 0;
        // Zero means the child still runs, so it is kept; an error return drops the entry without
        // reporting a failure.
        const pid_t done = waitpid(o.pid, &status, WNOHANG);
        if (done == 0)
            return false;
        if (done == o.pid && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
            // The status logged is the raw wait status: on Linux, exit code 3 appears as 768.
            Log::Warn("Browser: xdg-open could not open an address (status {})", status);
            failed.push_back(o.url);
        }
        return true;
    });
}

bool SystemBrowser::OpenURL(const std::string& url)
{
    // Only web addresses go to the opener; anything else could name a local file or program.
    if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) {
        Log::Warn("Browser: refusing to open '{}': not a web address", url.substr(0, 200));
        return false;
    }
    Reap();
    pid_t pid;
    std::string program = "xdg-open";
    char* argv[] = { program.data(), const_cast<char*>(url.c_str()), nullptr };
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
        Log::Warn("Browser: cannot start xdg-open");
        return false;
    }
    openers.push_back({ pid, url });
    // True means only that the opener started; a later failure surfaces through
    // TakeFailedAddress().
    return true;
}

std::optional<std::string> SystemBrowser::TakeFailedAddress()
{
    Reap();
    if (failed.empty())
        return std::nullopt;
    // Oldest failure first, one per call; callers repeat until nothing is returned.
    std::string url = failed.front();
    failed.erase(failed.begin());
    return url;
}
