#pragma once

#include "platform/Math.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

enum class KeyCode {
    None,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Alpha0,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    Space,
    Escape,
    Return,
    Backspace,
    Tab,
    UpArrow,
    DownArrow,
    LeftArrow,
    RightArrow,
    // Gamepad buttons arrive as keys too.
    JoystickButton0,
    JoystickButton1,
    JoystickButton2,
    JoystickButton3,
    JoystickButton4,
    JoystickButton5,
    Count
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// What the player last pressed with: the screen wants to show controls for it (a joystick for
// a thumb, key names for a keyboard) and nothing for the others.
enum class InputDevice { None, Pointer, Touch, Keyboard, Gamepad };

struct Touch {
    int fingerId { 0 };
    Vector2 position {};
    TouchPhase phase { TouchPhase::Began };
};

// What the player's hands are doing this frame. The backend (or a test, or the autoplay bot)
// feeds it; the game reads it. Screen points have their origin at the bottom left.
class Input {
public:
    static bool GetKey(KeyCode k) { return held[Index(k)]; }
    static bool GetKeyDown(KeyCode k) { return down[Index(k)]; }
    static bool GetKeyUp(KeyCode k) { return up[Index(k)]; }
    static Vector2 mousePosition() { return pointer; }
    static bool GetMouseButton(int b) { return b == 0 && pointerHeld; }
    static bool GetMouseButtonDown(int b) { return b == 0 && pointerDown; }
    static bool GetMouseButtonUp(int b) { return b == 0 && pointerUp; }
    static int touchCount() { return static_cast<int>(touchList.size()); }
    static Touch GetTouch(int i) { return touchList.at(static_cast<size_t>(i)); }
    // The gamepad's left stick, each axis in [-1, 1].
    static Vector2 stick() { return stickValue; }
    // Text typed this frame (for the focused text input).
    static const std::string& inputString() { return typed; }
    // The device of the last press (a key or button down, a pointer press, a touch that began,
    // a stick pushed out of its rest).
    static InputDevice lastDevice() { return device; }
    // Counts every change of the input (a press, a release, a move): a frame in which it stays
    // the same had no input.
    static uint64_t activity() { return changes; }
    // A stick pushed less than this far is at rest.
    static constexpr float StickRest = 0.35f;

    // Feeding, from the backend.
    static void SetKey(KeyCode k, bool pressed);
    static void SetPointer(Vector2 position, bool pressed);
    static void SetTouches(std::vector<Touch> touches);
    static void SetStick(Vector2 v);
    static void AddText(const std::string& text)
    {
        typed += text;
        ++changes;
    }
    // Clears the one-frame flags; the backend calls it after each frame.
    static void EndFrame();
    static void Reset();

private:
    static size_t Index(KeyCode k) { return static_cast<size_t>(k); }
    static constexpr size_t kKeys = static_cast<size_t>(KeyCode::Count);
    static inline std::array<bool, kKeys> held {};
    static inline std::array<bool, kKeys> down {};
    static inline std::array<bool, kKeys> up {};
    static inline Vector2 pointer {};
    static inline bool pointerHeld { false };
    static inline bool pointerDown { false };
    static inline bool pointerUp { false };
    static inline std::vector<Touch> touchList;
    static inline Vector2 stickValue {};
    static inline std::string typed;
    static inline InputDevice device { InputDevice::None };
    static inline uint64_t changes { 0 };
};
