/*
 * Keeps the loop's settings in one static state and has the browser call Step for each frame. Run
 * must fill that state first, as Step takes no arguments.
 */
#include "platform/web/WebMainLoop.h"

#include <emscripten.h>

#include <algorithm>
#include <utility>

namespace {
struct LoopState {
    WebMainLoop::Frame frame;
    std::optional<float> fixedDt;
    float maxDt { 0.1f };
    double last { 0 };
    long frames { 0 };
    bool running { false };
};

LoopState& State()
{
    static LoopState state;
    return state;
}

void Step()
{
    auto& s = State();
    const double now = emscripten_get_now();
    float dt = s.fixedDt.value_or(static_cast<float>((now - s.last) / 1000.0));
    s.last = now;
    // With maxDt 0.1, a pause of 5 seconds advances the game by 0.1 seconds, and a negative
    // difference becomes 0.
    if (!s.fixedDt)
        dt = std::clamp(dt, 0.0f, s.maxDt);
    ++s.frames;
    if (!s.frame(dt))
        WebMainLoop::Stop();
}
}

void WebMainLoop::Run(Frame frame, std::optional<float> fixedDt, float maxDt)
{
    auto& s = State();
    s.frame = std::move(frame);
    s.fixedDt = fixedDt;
    s.maxDt = maxDt;
    // Without this the first frame would measure from 0 instead of from the start of the loop.
    s.last = emscripten_get_now();
    s.running = true;
    // 0 frames per second asks for the browser's animation frame; simulating an endless loop
    // leaves main here for good.
    emscripten_set_main_loop(Step, 0, 1);
}

void WebMainLoop::Stop()
{
    auto& s = State();
    if (!s.running)
        return;
    s.running = false;
    emscripten_cancel_main_loop();
}

long WebMainLoop::Frames()
{
    return State().frames;
}
