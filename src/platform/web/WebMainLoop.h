#pragma once

#include <functional>
#include <optional>

// The frame loop of the browser build: one frame per animation frame of the browser
// (requestAnimationFrame), which follows the display's refresh and pauses in a hidden tab.
//
// Run returns to the browser at once and never comes back to its caller: the code after it does
// not run and the caller's locals are not destroyed, so everything a frame uses must live on
// the heap or in statics.
class WebMainLoop {
public:
    // Gets the seconds since the last frame; returns false to stop the loop.
    using Frame = std::function<bool(float dt)>;

    // fixedDt makes every frame advance exactly that much (tests); otherwise the measured time,
    // at most maxDt, so that a tab coming back from the background does not leap in game time.
    static void Run(Frame frame, std::optional<float> fixedDt = std::nullopt, float maxDt = 0.1f);
    static void Stop();
    static long Frames();
};
