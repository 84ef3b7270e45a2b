#pragma once

#include <chrono>
#include <cstdint>

// Paces a loop that shows frames, so that it neither burns a core nor drifts. Without a vertical
// sync holding Present back, the loop would run as fast as the machine lets it; the pacer gives
// each frame a deadline one period after the last and says how long to sleep until it. A loop
// held back by a real vertical sync already arrives at its deadlines, and sleeps about nothing.
// A frame that ran late does not make the next ones hurry: more than a frame behind, the pacer
// starts counting afresh from now.
//
// It also says which frames to draw while the scene is idle (nobody has touched anything for a
// while): the world goes on at the full rate, but only every idle period's frame is drawn.
class FramePacer {
public:
    using Clock = std::chrono::steady_clock;

    // Frames a second; 0 or less runs unpaced.
    void SetRate(double framesPerSecond);
    // Frames a second drawn while idle; 0 or less draws every frame.
    void SetIdleRate(double framesPerSecond);
    // After this long without input the scene counts as idle.
    void SetIdleAfter(std::chrono::duration<double> wait)
    {
        idleAfter = std::chrono::duration_cast<Clock::duration>(wait);
    }

    // The input changed (a press, a move): the scene is not idle.
    void NoteInput(Clock::time_point now) { lastInput = now; }
    bool Idle(Clock::time_point now) const;
    // Whether to draw the frame that begins now; idle, only once an idle period has passed since
    // the last drawn one. A frame that must be drawn (a screenshot) is drawn whatever this says.
    bool DrawDue(Clock::time_point now) const;
    void NoteDrawn(Clock::time_point now) { lastDrawn = now; }

    // At the end of a frame: how long to sleep before the next one begins.
    Clock::duration SleepBeforeNext(Clock::time_point now);

    Clock::duration Period() const { return period; }

private:
    Clock::duration period {};
    Clock::duration idlePeriod {};
    Clock::duration idleAfter { std::chrono::seconds(2) };
    Clock::time_point deadline {};
    bool started { false };
    Clock::time_point lastInput {};
    Clock::time_point lastDrawn {};
};
