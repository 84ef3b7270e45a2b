/*
 * Runs the game without a window's pace, ticking the world by a constant step in a plain loop.
 * RunHeadless loads the first scene, then either hands over to the autoplay bot, whose result
 * becomes the exit status, or ticks until a frame limit or a quit request.
 */
#include "app/App.h"
#include "app/autoplay/AutoplayBot.h"

#include "core/GameGPS.h"
#include "platform/Log.h"
#include "platform/Platform.h"
#include "platform/SceneManager.h"
#include "platform/Time.h"
#include "platform/World.h"

#include <cstdio>

namespace {
int RunAutoplay(const AppOptions& options, float dt)
{
    AutoplayGoal goal;
    goal.stages = options.stages;
    goal.arenaStages = options.arenaStages;
    goal.seed = options.seed.value_or(1);
    AutoplayBot bot(goal);
    std::printf("autoplay: %d stages, %d arena stages\n", goal.stages, goal.arenaStages);
    std::fflush(stdout);
    // The bot acts before each tick, so the world's next frame already sees what it did.
    while (bot.Step()) {
        World::Get().Tick(dt);
        if (Platform::QuitRequested() || StopSignalled()) {
            std::printf("autoplay: the game quit before the bot was done\n");
            return 1;
        }
    }
    std::printf("%s\n%s\n", bot.Summary().c_str(), AutoplayBot::Balances().c_str());
    int status = 0;
    if (bot.outcome() != AutoplayBot::Outcome::Reached) {
        std::fprintf(stderr, "autoplay: %s\n", bot.reason().c_str());
        status = 1;
    }
    // Whatever the bot reached counts only once its progress is on the disk.
    if (!Platform::Prefs().Flush() || !GameGPS::SaveProblem().empty()) {
        std::fprintf(stderr, "autoplay: the last save failed: %s\n", GameGPS::SaveProblem().c_str());
        status = 1;
    }
    return status;
}
}

// The game on the headless engine: frames of a fixed step as fast as the machine runs them.
int RunHeadless(const AppOptions& options)
{
    float dt = options.fixedDt.value_or(1.f / 60.f);
    SceneManager::LoadSceneImmediate("Boot");
    if (options.autoplay)
        return RunAutoplay(options, dt);
    // A limit of zero or less runs until something asks to quit. With the default step, 600 frames
    // make 10 s of game time.
    long limit = options.quitAfter.value_or(options.frames);
    for (long frame = 0; limit <= 0 || frame < limit; ++frame) {
        World::Get().Tick(dt);
        if (Platform::QuitRequested() || StopSignalled())
            break;
    }
    Log::Info("App: headless run ended after {:.1f} s of game time in scene {}", Time::realtimeSinceStartup(),
        SceneManager::ActiveSceneName());
    return 0;
}
