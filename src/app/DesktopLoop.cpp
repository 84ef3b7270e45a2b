/*
 * Runs the game in a window, frame by frame. RunDesktop reads the input script and the screenshot
 * list, opens the SDL backend and loads the Boot scene; each frame then takes events, scripted
 * actions and UI input, ticks the world, draws if due, clears the input and sleeps. A fixed time
 * step turns all pacing off. Without SDL in the build, or when the window fails to open, control
 * passes to RunHeadless.
 */
#include "app/App.h"

#include "app/InputScript.h"
#include "core/Scenes.h"
#include "platform/FramePacer.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Platform.h"
#include "platform/SceneManager.h"
#include "platform/Settings.h"
#include "platform/Time.h"
#include "platform/UI.h"
#include "platform/World.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <thread>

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
    // A multimap, since several screenshots may be asked for on the same frame.
    std::multimap<long, std::string> shots;
    for (const auto& s : options.screenshots) {
        auto colon = s.find(':');
        try {
            if (colon == std::string::npos)
                throw std::invalid_argument(s);
            // Only the first colon splits, so 120:a.png means frame 120 and file a.png. A frame
            // that is no number, or too large, makes stol throw and ends in the usage message
            // below.
            shots.emplace(std::stol(s.substr(0, colon)), s.substr(colon + 1));
        } catch (const std::exception&) {
            std::fprintf(stderr, "runedeep: --screenshot-at takes FRAME:FILE, got '%s'\n", s.c_str());
            return 1;
        }
    }

    const Settings& settings = Settings::Current();
    SdlBackend backend;
    SdlBackend::Options window;
    window.width = settings.windowWidth;
    window.height = settings.windowHeight;
    window.vsync = settings.vsync;
    if (!backend.Open(window)) {
        Log::Warn("App: no window ({}); running headless", backend.Error());
        return RunHeadless(options);
    }
    SceneManager::LoadSceneImmediate("Boot");

    using Clock = std::chrono::steady_clock;
    // The test mode's frames are steps of the game, not of time: it runs as fast as it can.
    // Otherwise the loop keeps to the display's rate (or the setting's) and sleeps between
    // frames; a vertical sync that holds Present back leaves it nothing to sleep.
    FramePacer pacer;
    const bool paced = !options.fixedDt;
    // The setting wins, then the display's own rate, then 60 if neither is known.
    const int rate = settings.frameRate > 0 ? settings.frameRate
                                            : (backend.DisplayRate() > 0 ? backend.DisplayRate() : 60);
    if (paced) {
        pacer.SetIdleRate(settings.idleFrameRate);
        Log::Info("App: {} frames a second at most, vertical sync {}, {} a second in an idle hub", rate,
            !settings.vsync ? "off" : (backend.VsyncClaimed() ? "asked for" : "not available"),
            settings.idleFrameRate);
    }
    auto last = Clock::now();
    pacer.NoteInput(last);
    uint64_t activity = Input::activity();
    int cap = 0;
    int status = 0;
    for (long frame = 0;; ++frame) {
        if (!backend.PumpEvents() || Platform::QuitRequested() || StopSignalled())
            break;
        // Taken before ProcessInput and Tick, so that the script acts on this same frame.
        InputScript::Actions actions = script.Apply(frame);
        if (actions.resize)
            backend.Resize(actions.resize->first, actions.resize->second);
        EventSystem::ProcessInput();
        auto now = Clock::now();
        // The game may ask for fewer frames than the display shows (GameManager asks for 60).
        const int wanted = Time::targetFrameRate() > 0 ? std::min(rate, Time::targetFrameRate()) : rate;
        // The pacer is told only of changes; cap starts at 0, so the first frame sets it. On a 144
        // Hz display, a game asking for 60 gets 60.
        if (paced && wanted != cap)
            pacer.SetRate(cap = wanted);
        // A changed counter means input came since the last frame; a scripted resize counts as
        // input too.
        if (Input::activity() != activity || actions.resize) {
            activity = Input::activity();
            pacer.NoteInput(now);
        }
        float dt = options.fixedDt.value_or(std::chrono::duration<float>(now - last).count());
        last = now;
        // A stalled frame (a dragged window) is not a leap in game time.
        if (!options.fixedDt && dt > 0.1f)
            dt = 0.1f;
        World::Get().Tick(dt);
        auto range = shots.equal_range(frame);
        // The hub idles: only some frames are drawn while nobody touches anything.
        const bool idleScene = paced && SceneManager::ActiveSceneName() == Scenes::Hub;
        // A screenshot due on this frame forces a draw even in the idle hub, or the file would
        // show an older picture.
        const bool draw
            = !idleScene || pacer.DrawDue(now) || range.first != range.second || !actions.screenshots.empty();
        if (draw) {
            backend.Render();
            // Captured between Render and Present, while the finished frame is still the one being
            // drawn to.
            for (auto it = range.first; it != range.second; ++it)
                backend.Screenshot(it->second);
            for (const auto& path : actions.screenshots)
                backend.Screenshot(path);
            backend.Present();
            pacer.NoteDrawn(now);
        }
        // Runs on undrawn frames as well, since the world has ticked on this input either way.
        Input::EndFrame();
        if (!actions.error.empty()) {
            Log::Error("{}", actions.error);
            std::fprintf(stderr, "runedeep: %s\n", actions.error.c_str());
            // A script error sets the exit status but leaves the loop running until something else
            // ends it.
            status = 3;
        }
        // The named frame still runs: a quitAfter of 10 plays frames 0 to 10, eleven in all.
        if (actions.quit || (options.quitAfter && frame >= *options.quitAfter))
            break;
        // The clock is read afresh, so the time this frame's work took is taken into account.
        if (paced)
            std::this_thread::sleep_for(pacer.SleepBeforeNext(Clock::now()));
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
