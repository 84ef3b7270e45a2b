/*
 * Moves the frame clocks on by one real delta a frame and reads the wall clock through a
 * replaceable source. ResetClocks is registered with ProcessState; it leaves that source and the
 * fixed step alone.
 */
#include "platform/Time.h"

#include "platform/ProcessState.h"

namespace {
Time::WallClock& Clock()
{
    static Time::WallClock clock;
    return clock;
}

const bool registered = ProcessState::Register("Time", [] { Time::ResetClocks(); });
}

std::chrono::system_clock::time_point Time::Now()
{
    auto& clock = Clock();
    // An empty function means the system clock, so setting one undoes an override.
    return clock ? clock() : std::chrono::system_clock::now();
}

void Time::SetWallClock(WallClock clock) { Clock() = std::move(clock); }

int64_t Time::NowUnixMillis()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Now().time_since_epoch()).count();
}

void Time::Advance(float realDelta)
{
    // A negative delta counts as zero, so the clocks do not run backwards, though the frame is
    // still counted.
    if (realDelta < 0)
        realDelta = 0;
    unscaledDelta = realDelta;
    unscaled += realDelta;
    realtime += realDelta;
    scaledDelta = realDelta * scale;
    scaledTime += scaledDelta;
    ++frames;
}

void Time::ResetClocks()
{
    scaledTime = scaledDelta = unscaled = unscaledDelta = realtime = 0;
    scale = 1;
    frames = 0;
    targetFps = -1;
}
