// The game in a web browser. The page gives no command line to a player; the test driver passes
// the test mode's options through the page (see site/runedeep-page.js), never through the
// address, so that a link cannot make the game play by itself.
#include "app/InputScript.h"
#include "app/web/WebFingers.h"
#include "app/web/WebPage.h"
#include "content/InstallContent.h"
#include "platform/AdsService.h"
#include "platform/CliChecks.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Platform.h"
#include "platform/Random.h"
#include "platform/SceneManager.h"
#include "platform/Settings.h"
#include "platform/UI.h"
#include "platform/World.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/web/BrowserCredentialStore.h"
#include "platform/web/FetchHttpClient.h"
#include "platform/web/IdbfsPreferences.h"
#include "platform/web/PersistentFolder.h"
#include "platform/web/TabBrowser.h"
#include "platform/web/WebMainLoop.h"

#include <CLI/CLI.hpp>

#include <emscripten.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>

namespace {
// The profile folder inside the browser's storage; the preferences file keeps its desktop name,
// so the folder holds the same profile as a desktop one.
constexpr const char* ProfileDir = "/persist";

struct WebOptions {
    std::optional<float> fixedDt;
    std::string inputScript;
    std::optional<unsigned long long> seed;
};

// Everything the frames use lives here: the loop never returns to main.
struct WebGame {
    WebOptions options;
    enum class Phase { Waiting, Running, Stopped } phase { Phase::Waiting };
    SdlBackend backend;
    InputScript script;
    WebFingers fingers;
    long frame { 0 };
    std::shared_ptr<Preferences> prefs;

    bool Frame(float dt);
    bool Start();
    void RunFrame(float dt);
};

// The persistent folder and the credential store open asynchronously; the game starts once
// both have answered. A folder that another tab holds stops the game with the reason on the
// page; a credential store that cannot open leaves the game playable without a kept password.
bool WebGame::Frame(float dt)
{
    if (phase == Phase::Running) {
        if (WebPage::Held())
            return true;
        RunFrame(dt);
        return phase == Phase::Running;
    }
    const auto folder = PersistentFolder::state();
    const auto creds = BrowserCredentialStore::state();
    if (folder == PersistentFolder::State::Loading || creds == BrowserCredentialStore::State::Opening)
        return true;
    if (folder == PersistentFolder::State::Failed) {
        Log::Error("WebMain: the save folder cannot be used: {}", PersistentFolder::Error());
        WebPage::ShowError("Runedeep cannot keep your progress here: " + PersistentFolder::Error()
            + ". Close the other tab (or leave private browsing) and reload this page.");
        phase = Phase::Stopped;
        return false;
    }
    if (!Start()) {
        phase = Phase::Stopped;
        return false;
    }
    phase = Phase::Running;
    return true;
}

bool WebGame::Start()
{
    Settings& settings = Settings::Current();
    settings.profileDir = ProfileDir;
    settings.platformKind = "webplayer";
    // The account server serves the page: its address is the page's own.
    auto http = std::make_shared<FetchHttpClient>();
    settings.serverUrl = http->PageOrigin();
    if (options.seed)
        settings.seed = options.seed;

    auto sqlite = std::make_unique<SqlitePreferences>(
        std::string(ProfileDir) + "/" + Settings::PreferencesFile, SqlitePreferences::Writes::OnCaller);
    if (!sqlite->IsOpen()) {
        Log::Error("WebMain: cannot open the profile: {}", sqlite->Error());
        WebPage::ShowError("Runedeep cannot open your saved profile: " + sqlite->Error());
        return false;
    }
    prefs = std::make_shared<IdbfsPreferences>(std::move(sqlite));
    Platform::SetPreferences(prefs);
    Platform::SetKind(Platform::KindFromName(settings.platformKind));
    Platform::SetBrowser(std::make_shared<TabBrowser>());
    Platform::SetCredentials(std::make_shared<BrowserCredentialStore>());
    Platform::SetHttp(http);
    Platform::SetAds(std::make_shared<SimulatedAdsService>(settings.adsVideoSeconds));
    Random::InitState(settings.seed.value_or(
        static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count())));
    if (BrowserCredentialStore::state() == BrowserCredentialStore::State::Failed) {
        Log::Warn("WebMain: no credential store: {}", BrowserCredentialStore::Error());
        WebPage::ShowNotice(
            "Your password will not be remembered in this browser: " + BrowserCredentialStore::Error() + ".");
    }

    if (!options.inputScript.empty()) {
        if (auto err = script.Load(options.inputScript); !err.empty()) {
            Log::Error("WebMain: {}", err);
            WebPage::ShowError(err);
            return false;
        }
        // The script's fingers touch the page, so that its taps reach the game as a player's do.
        script.SetFingers(&fingers);
    }

    InstallContent();
    SdlBackend::Options window;
    window.width = settings.windowWidth;
    window.height = settings.windowHeight;
    if (!backend.Open(window)) {
        Log::Error("WebMain: no canvas: {}", backend.Error());
        WebPage::ShowError("Runedeep cannot draw in this browser: " + backend.Error());
        return false;
    }
    WebPage::Started();
    SceneManager::LoadSceneImmediate("Boot");
    Log::Info("WebMain: the game runs against {}", settings.serverUrl);
    return true;
}

void WebGame::RunFrame(float dt)
{
    backend.PumpEvents();
    InputScript::Actions actions = script.Apply(frame);
    fingers.Deliver();
    EventSystem::ProcessInput();
    World::Get().Tick(dt);
    backend.Render();
    backend.Present();
    Input::EndFrame();
    WebPage::FrameDone(frame, SceneManager::ActiveSceneName());
    ++frame;
    for (const auto& name : actions.screenshots)
        WebPage::Shot(name);
    if (!actions.error.empty()) {
        Log::Error("{}", actions.error);
        WebPage::ShowError(actions.error);
        phase = Phase::Stopped;
    } else if (actions.quit || Platform::QuitRequested()) {
        Log::Info("WebMain: the game quit after {} frames", frame);
        WebPage::Quit();
        phase = Phase::Stopped;
    }
}

WebGame* game = nullptr;
}

int main(int argc, char** argv)
{
    CLI::App cli { "Runedeep in the browser" };
    auto* g = new WebGame();
    game = g;
    cli.add_option("--fixed-dt", g->options.fixedDt, "Test mode: every frame advances this many seconds")
        ->check(CliChecks::PositiveSeconds);
    cli.add_option("--input", g->options.inputScript, "Test mode: a script of timed touch and key events");
    cli.add_option("--seed", g->options.seed, "Random seed")->check(CliChecks::Seed);
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        Log::Error("WebMain: {}", e.what());
        WebPage::ShowError(std::string("Runedeep: ") + e.what());
        return 1;
    }
    PersistentFolder::Mount(ProfileDir);
    BrowserCredentialStore::Open();
    WebMainLoop::Run([](float dt) { return game->Frame(dt); }, g->options.fixedDt);
    return 0;
}
