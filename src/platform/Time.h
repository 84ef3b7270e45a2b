#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

// The engine's clocks. World::Tick advances them; nothing reads the system clock directly, so a
// test can drive hours of game time in milliseconds and pin the wall clock to a date.
class Time {
public:
    // Scaled game time: stops while timeScale is 0.
    static float time() { return scaledTime; }
    static float deltaTime() { return scaledDelta; }
    // Unaffected by timeScale.
    static float unscaledTime() { return unscaled; }
    static float unscaledDeltaTime() { return unscaledDelta; }
    static float fixedDeltaTime() { return fixedStep; }
    // Seconds since the process (or a test's restart) began: the frame clock, not the wall.
    static float realtimeSinceStartup() { return realtime; }
    static float timeScale() { return scale; }
    static void SetTimeScale(float s) { scale = s < 0 ? 0 : s; }
    static int64_t frameCount() { return frames; }
    static int targetFrameRate() { return targetFps; }
    static void SetTargetFrameRate(int fps) { targetFps = fps; }

    // Wall clock (UTC). Injectable: a test sets an offset or a fixed source.
    using WallClock = std::function<std::chrono::system_clock::time_point()>;
    static std::chrono::system_clock::time_point Now();
    static void SetWallClock(WallClock clock);
    // Milliseconds since the Unix epoch of Now().
    static int64_t NowUnixMillis();

    // Called by World::Tick with the real seconds since the last frame.
    static void Advance(float realDelta);
    static void ResetClocks();

private:
    friend class World;
    static inline float scaledTime { 0 };
    static inline float scaledDelta { 0 };
    static inline float unscaled { 0 };
    static inline float unscaledDelta { 0 };
    static inline float realtime { 0 };
    static inline float scale { 1 };
    static inline float fixedStep { 0.02f };
    static inline int64_t frames { 0 };
    static inline int targetFps { -1 };
};
