/*
 * Turns raw device states into held states, one-frame press and release flags, and the device last
 * pressed with. The Set methods compare each new state with the stored one, so they must run
 * before EndFrame clears the flags the game reads.
 */
#include "platform/Input.h"

#include "platform/ProcessState.h"

namespace {
const bool registered = ProcessState::Register("Input", [] { Input::Reset(); });
}

void Input::SetKey(KeyCode k, bool pressed)
{
    size_t i = Index(k);
    if (pressed != held[i])
        ++changes;
    // Only the step from released to held counts as a press, so key repeats do not set the flag
    // again.
    if (pressed && !held[i]) {
        down[i] = true;
        const bool gamepad = k >= KeyCode::JoystickButton0 && k <= KeyCode::JoystickButton5;
        device = gamepad ? InputDevice::Gamepad : InputDevice::Keyboard;
    }
    if (!pressed && held[i])
        up[i] = true;
    held[i] = pressed;
}

void Input::SetPointer(Vector2 position, bool pressed)
{
    if (!(position == pointer) || pressed != pointerHeld)
        ++changes;
    pointer = position;
    if (pressed && !pointerHeld) {
        pointerDown = true;
        device = InputDevice::Pointer;
    }
    if (!pressed && pointerHeld)
        pointerUp = true;
    pointerHeld = pressed;
}

void Input::SetTouches(std::vector<Touch> touches)
{
    if (!touches.empty() || !touchList.empty())
        ++changes;
    for (const Touch& t : touches)
        if (t.phase == TouchPhase::Began)
            device = InputDevice::Touch;
    touchList = std::move(touches);
}

void Input::SetStick(Vector2 v)
{
    if (!(v == stickValue))
        ++changes;
    // Only crossing the rest radius claims the device: 0.2 to 0.5 does, 0.5 to 0.6 does not.
    if (v.magnitude() >= StickRest && stickValue.magnitude() < StickRest)
        device = InputDevice::Gamepad;
    stickValue = v;
}

void Input::EndFrame()
{
    down.fill(false);
    up.fill(false);
    pointerDown = pointerUp = false;
    typed.clear();
}

// The changes counter is left alone, so activity() never steps back here.
void Input::Reset()
{
    held.fill(false);
    EndFrame();
    pointer = {};
    pointerHeld = false;
    touchList.clear();
    stickValue = {};
    typed.clear();
    device = InputDevice::None;
}
