#include "platform/FramePacer.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {
using Clock = FramePacer::Clock;

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

TEST(FramePacer, SleepsTheRestOfEachFrameAtItsRate)
{
    FramePacer pacer;
    pacer.SetRate(50); // 20 ms a frame
    Clock::time_point t {};
    // Frames that take 5 ms sleep the other 15, and the loop keeps to 50 a second.
    for (int frame = 0; frame < 10; ++frame) {
        t += 5ms;
        const auto sleep = pacer.SleepBeforeNext(t);
        EXPECT_NEAR(Ms(sleep), frame == 0 ? 20 : 15, 0.01) << "frame " << frame;
        t += sleep;
    }
    EXPECT_NEAR(Ms(t.time_since_epoch()), 205, 0.01);
}

TEST(FramePacer, ALateFrameIsNotMadeUpByHurrying)
{
    FramePacer pacer;
    pacer.SetRate(50);
    Clock::time_point t {};
    t += pacer.SleepBeforeNext(t);
    // A little late (25 ms): no sleep, and the next deadline still stands, so the frame after
    // it sleeps less and the loop is back on its beat.
    t += 25ms;
    EXPECT_EQ(pacer.SleepBeforeNext(t), Clock::duration::zero());
    t += 5ms;
    EXPECT_EQ(pacer.SleepBeforeNext(t), 10ms);
    t += 10ms;
    // Far behind (a stall): no sleep, and the deadlines start again from here instead of the
    // next frames running back to back.
    t += 100ms;
    EXPECT_EQ(pacer.SleepBeforeNext(t), Clock::duration::zero());
    t += 2ms;
    EXPECT_EQ(pacer.SleepBeforeNext(t), 18ms);
}

TEST(FramePacer, HeldBackByAVerticalSyncItSleepsAboutNothing)
{
    FramePacer pacer;
    pacer.SetRate(60);
    const auto period = pacer.Period();
    Clock::time_point t {};
    t += pacer.SleepBeforeNext(t);
    // Present returns on each vertical blank, one period apart.
    for (int frame = 0; frame < 20; ++frame) {
        t += period;
        EXPECT_LE(pacer.SleepBeforeNext(t), 1us) << "frame " << frame;
    }
}

TEST(FramePacer, UnpacedAndIdle)
{
    FramePacer pacer;
    EXPECT_EQ(pacer.SleepBeforeNext(Clock::time_point {} + 1s), Clock::duration::zero())
        << "no rate, no sleep";

    pacer.SetRate(60);
    pacer.SetIdleRate(5);
    Clock::time_point t {};
    pacer.NoteInput(t);
    pacer.NoteDrawn(t);
    EXPECT_FALSE(pacer.Idle(t + 1s));
    EXPECT_TRUE(pacer.DrawDue(t + 1s)) << "every frame is drawn while the player is there";
    // Two seconds without input: a frame in five.
    pacer.NoteDrawn(t + 2s);
    EXPECT_TRUE(pacer.Idle(t + 2s + 10ms));
    EXPECT_FALSE(pacer.DrawDue(t + 2s + 100ms));
    EXPECT_TRUE(pacer.DrawDue(t + 2s + 195ms)) << "the frame just before the fifth of a second";
    pacer.NoteInput(t + 2s + 100ms);
    EXPECT_TRUE(pacer.DrawDue(t + 2s + 110ms)) << "a touch wakes it at once";
    pacer.SetIdleRate(0);
    EXPECT_FALSE(pacer.Idle(t + 1h)) << "no idle rate, never idle";
}
}
