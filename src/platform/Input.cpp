#include "platform/Input.h"

#include "platform/ProcessState.h"

namespace {
const bool registered = ProcessState::Register("Input", [] { Input::Reset(); });
}

void Input::SetKey(KeyCode k, bool pressed)
{
    size_t i = Index(k);
    if (pressed && !held[i])
        down[i] = true;
    if (!pressed && held[i])
        up[i] = true;
    held[i] = pressed;
}

void Input::SetPointer(Vector2 position, bool pressed)
{
    pointer = position;
    if (pressed && !pointerHeld)
        pointerDown = true;
    if (!pressed && pointerHeld)
        pointerUp = true;
    pointerHeld = pressed;
}

void Input::EndFrame()
{
    down.fill(false);
    up.fill(false);
    pointerDown = pointerUp = false;
    typed.clear();
}

void Input::Reset()
{
    held.fill(false);
    EndFrame();
    pointer = {};
    pointerHeld = false;
    touchList.clear();
    stickValue = {};
}
