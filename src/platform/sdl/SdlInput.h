#pragma once

#include <SDL.h>

// Mouse, touch, keys and a game controller fed into the engine's Input; the platform's text
// input is on while a text field has focus.
class SdlInput {
public:
    SdlInput() = default;
    ~SdlInput();
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    void Open();
    // Reads this frame's events; false once the window was closed. resized is set when the
    // window changed size.
    bool Pump(bool& resized);

private:
    SDL_GameController* controller { nullptr };
};
