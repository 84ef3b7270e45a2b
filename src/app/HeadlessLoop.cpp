#include "app/App.h"

#include "platform/Log.h"
#include "platform/Platform.h"
#include "platform/SceneManager.h"
#include "platform/Time.h"
#include "platform/World.h"

// The game on the headless engine: frames of a fixed step as fast as the machine runs them.
int RunHeadless(const AppOptions& options)
{
    float dt = options.fixedDt.value_or(1.f / 60.f);
    SceneManager::LoadSceneImmediate("Boot");
    long limit = options.quitAfter.value_or(options.frames);
    for (long frame = 0; limit <= 0 || frame < limit; ++frame) {
        World::Get().Tick(dt);
        if (Platform::QuitRequested())
            break;
    }
    Log::Info("App: headless run ended after {:.1f} s of game time in scene {}", Time::realtimeSinceStartup(),
        SceneManager::ActiveSceneName());
    return 0;
}
