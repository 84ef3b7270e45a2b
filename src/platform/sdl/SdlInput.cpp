/*
 * Drains SDL's event queue and turns it into the engine's Input state. Pointer, key and text
 * events are passed on as they are read, while touches are gathered in a list and handed over once
 * the queue is empty. After that the stick is polled and the platform's text input is switched to
 * match the focus. Closing and resizing are only reported, for the caller to act on. One
 * controller is held at a time, found by Open or plugged in later.
 */
#include "platform/sdl/SdlInput.h"

#include "platform/Input.h"
#include "platform/Rendering.h"
#include "platform/UI.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
KeyCode MapKey(SDL_Scancode sc)
{
    // Works by offset, so KeyCode must keep its letters in a row: C is 2 past A in both enums.
    // Scancodes name key positions, so the keyboard layout does not change the result.
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (sc - SDL_SCANCODE_A));
    // SDL puts the scancode of 0 after that of 9, so 0 has its own case below.
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha1) + (sc - SDL_SCANCODE_1));
    switch (sc) {
    case SDL_SCANCODE_0:
        return KeyCode::Alpha0;
    case SDL_SCANCODE_SPACE:
        return KeyCode::Space;
    case SDL_SCANCODE_ESCAPE:
        return KeyCode::Escape;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
        return KeyCode::Return;
    case SDL_SCANCODE_BACKSPACE:
        return KeyCode::Backspace;
    case SDL_SCANCODE_TAB:
        return KeyCode::Tab;
    case SDL_SCANCODE_UP:
        return KeyCode::UpArrow;
    case SDL_SCANCODE_DOWN:
        return KeyCode::DownArrow;
    case SDL_SCANCODE_LEFT:
        return KeyCode::LeftArrow;
    case SDL_SCANCODE_RIGHT:
        return KeyCode::RightArrow;
    default:
        // Pump drops None, so keys without a mapping do not reach Input.
        return KeyCode::None;
    }
}

KeyCode MapButton(Uint8 b)
{
    switch (b) {
    case SDL_CONTROLLER_BUTTON_A:
        return KeyCode::JoystickButton0;
    case SDL_CONTROLLER_BUTTON_B:
        return KeyCode::JoystickButton1;
    case SDL_CONTROLLER_BUTTON_X:
        return KeyCode::JoystickButton2;
    case SDL_CONTROLLER_BUTTON_Y:
        return KeyCode::JoystickButton3;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
        return KeyCode::JoystickButton4;
    case SDL_CONTROLLER_BUTTON_START:
        return KeyCode::JoystickButton5;
    default:
        return KeyCode::None;
    }
}
}

SdlInput::~SdlInput()
{
    if (controller)
        SDL_GameControllerClose(controller);
}

void SdlInput::Open()
{
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_IsGameController(i) && !controller)
            controller = SDL_GameControllerOpen(i);
}

bool SdlInput::Pump(bool& resized)
{
    SDL_Event e;
    bool open = true;
    resized = false;
    auto toScreen = [&](float x, float y) { return Vector2 { x, Screen::height() - y }; };
    std::vector<Touch> touches;
    // A finger that rests sends no event, so last frame's touches are carried over as Stationary.
    // Those that ended or were cancelled are left out, or they would be reported again.
    for (int i = 0; i < Input::touchCount(); ++i) {
        Touch t = Input::GetTouch(i);
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled)
            continue;
        t.phase = TouchPhase::Stationary;
        touches.push_back(t);
    }
    bool touchChanged = false;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            open = false;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                resized = true;
            break;
        case SDL_MOUSEMOTION:
            // Motion passes the current button state back in, so moving the pointer neither
            // presses nor releases it.
            Input::SetPointer(toScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)),
                Input::GetMouseButton(0));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT)
                Input::SetPointer(toScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)),
                    e.type == SDL_MOUSEBUTTONDOWN);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            touchChanged = true;
            // SDL gives finger positions as fractions of the window from the top: y 0.25 on a 720
            // high screen becomes 540 from the bottom.
            const Vector2 p { e.tfinger.x * Screen::width(), (1 - e.tfinger.y) * Screen::height() };
            const int id = static_cast<int>(e.tfinger.fingerId);
            auto it = std::find_if(
                touches.begin(), touches.end(), [&](const Touch& t) { return t.fingerId == id; });
            const TouchPhase phase = e.type == SDL_FINGERDOWN
                ? TouchPhase::Began
                : (e.type == SDL_FINGERUP ? TouchPhase::Ended : TouchPhase::Moved);
            // Replacing the entry of a known finger keeps one touch per id; when several events
            // come in one pump, the last one sets position and phase.
            if (it == touches.end())
                touches.push_back({ id, p, phase });
            else
                *it = { id, p, phase };
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Auto-repeat is ignored, so a held key counts as a single press.
            if (!e.key.repeat)
                if (KeyCode k = MapKey(e.key.keysym.scancode); k != KeyCode::None)
                    Input::SetKey(k, e.type == SDL_KEYDOWN);
            break;
        case SDL_TEXTINPUT:
            Input::AddText(e.text.text);
            break;
        case SDL_CONTROLLERDEVICEADDED:
            if (!controller)
                controller = SDL_GameControllerOpen(e.cdevice.which);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (KeyCode k = MapButton(e.cbutton.button); k != KeyCode::None)
                Input::SetKey(k, e.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        default:
            break;
        }
    }
    if (touchChanged || !touches.empty())
        Input::SetTouches(touches);
    if (controller) {
        auto axis = [&](SDL_GameControllerAxis a) {
            // The axis runs from -32768 to 32767, so the lowest value lands just past -1 and is
            // clamped. Readings under 0.2 count as rest, so a stick that does not centre fully
            // causes no drift: 3277 is about 0.1 and gives 0, 16384 gives about 0.5.
            const float v = SDL_GameControllerGetAxis(controller, a) / 32767.f;
            return std::fabs(v) < 0.2f ? 0.f : std::clamp(v, -1.f, 1.f);
        };
        // SDL's stick y grows downwards, so it is negated to make up positive.
        Input::SetStick({ axis(SDL_CONTROLLER_AXIS_LEFTX), -axis(SDL_CONTROLLER_AXIS_LEFTY) });
    }
    // Checked on every pump, so focus changed by game code between pumps is picked up too. SDL is
    // called only when its state differs from the one wanted.
    const bool wantText = EventSystem::Focused() != nullptr;
    if (wantText && !SDL_IsTextInputActive())
        SDL_StartTextInput();
    else if (!wantText && SDL_IsTextInputActive())
        SDL_StopTextInput();
    return open;
}
