#pragma once

#include "app/InputScript.h"

#include <vector>

// The test script's fingers in the browser: each touch becomes a touch event on the game's
// canvas, which SDL reads like a player's finger. They are sent once the frame has read its
// input, so they arrive with the next frame, as a real touch between two frames does.
class WebFingers final : public InputScript::Fingers {
public:
    void Touch(int id, Vector2 window, TouchPhase phase) override;
    // Sends this frame's touches to the page.
    void Deliver();

private:
    struct Pending {
        int id;
        Vector2 window;
        TouchPhase phase;
    };
    std::vector<Pending> pending;
};
