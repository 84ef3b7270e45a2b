#include "platform/FramePacer.h"

namespace {
FramePacer::Clock::duration PeriodOf(double framesPerSecond)
{
    if (framesPerSecond <= 0)
        return {};
    return std::chrono::duration_cast<FramePacer::Clock::duration>(
        std::chrono::duration<double>(1 / framesPerSecond));
}
}

void FramePacer::SetRate(double framesPerSecond)
{
    period = PeriodOf(framesPerSecond);
    started = false;
}

void FramePacer::SetIdleRate(double framesPerSecond)
{
    idlePeriod = PeriodOf(framesPerSecond);
}

bool FramePacer::Idle(Clock::time_point now) const
{
    return idlePeriod > Clock::duration::zero() && now - lastInput >= idleAfter;
}

bool FramePacer::DrawDue(Clock::time_point now) const
{
    // A little early is on time: the frame that lands just before the idle period ends is the
    // one to draw, not the one after it.
    return !Idle(now) || now - lastDrawn + period / 2 >= idlePeriod;
}

FramePacer::Clock::duration FramePacer::SleepBeforeNext(Clock::time_point now)
{
    if (period <= Clock::duration::zero())
        return {};
    if (!started) {
        started = true;
        deadline = now;
    }
    deadline += period;
    if (now >= deadline + period) {
        // More than a frame late: start again from now rather than rush to catch up.
        deadline = now;
        return {};
    }
    return deadline > now ? deadline - now : Clock::duration::zero();
}
