#include "app/App.h"

#include "app/InputScript.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Platform.h"
#include "platform/SceneManager.h"
#include "platform/Settings.h"
#include "platform/UI.h"
#include "platform/World.h"

#include <chrono>
#include <cstdio>
#include <map>

int RunHeadless(const AppOptions& options);

#ifdef RUNEDEEP_HAVE_SDL
#include "platform/sdl/SdlBackend.h"

int RunDesktop(const AppOptions& options)
{
    InputScript script;
    if (!options.inputScript.empty())
        if (auto err = script.Load(options.inputScript); !err.empty()) {
            std::fprintf(stderr, "runedeep: %s\n", err.c_str());
            return 1;
        }
    std::multimap<long, std::string> shots;
    for (const auto& s : options.screenshots) {
        auto colon = s.find(':');
        try {
            if (colon == std::string::npos)
                throw std::invalid_argument(s);
            shots.emplace(std::stol(s.substr(0, colon)), s.substr(colon + 1));
        } catch (const std::exception&) {
            std::fprintf(stderr, "runedeep: --screenshot-at takes FRAME:FILE, got '%s'\n", s.c_str());
            return 1;
        }
    }

    SdlBackend backend;
    SdlBackend::Options window;
    window.width = Settings::Current().windowWidth;
    window.height = Settings::Current().windowHeight;
    if (!backend.Open(window)) {
        Log::Warn("App: no window ({}); running headless", backend.Error());
        return RunHeadless(options);
    }
    SceneManager::LoadSceneImmediate("Boot");

    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    int status = 0;
    for (long frame = 0;; ++frame) {
        if (!backend.PumpEvents() || Platform::QuitRequested() || StopSignalled())
            break;
        InputScript::Actions actions = script.Apply(frame);
        if (actions.resize)
            backend.Resize(actions.resize->first, actions.resize->second);
        EventSystem::ProcessInput();
        auto now = Clock::now();
        float dt = options.fixedDt.value_or(std::chrono::duration<float>(now - last).count());
        last = now;
        // A stalled frame (a dragged window) is not a leap in game time.
        if (!options.fixedDt && dt > 0.1f)
            dt = 0.1f;
        World::Get().Tick(dt);
        backend.Render();
        auto range = shots.equal_range(frame);
        for (auto it = range.first; it != range.second; ++it)
            backend.Screenshot(it->second);
        for (const auto& path : actions.screenshots)
            backend.Screenshot(path);
        backend.Present();
        Input::EndFrame();
        if (!actions.error.empty()) {
            Log::Error("{}", actions.error);
            std::fprintf(stderr, "runedeep: %s\n", actions.error.c_str());
            status = 3;
        }
        if (actions.quit || (options.quitAfter && frame >= *options.quitAfter))
            break;
    }
    return status;
}
#else
int RunDesktop(const AppOptions& options)
{
    Log::Warn("App: this build has no window; running headless");
    return RunHeadless(options);
}
#endif
