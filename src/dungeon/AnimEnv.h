#pragma once

#include "platform/Component.h"
#include "platform/Rendering.h"

#include <string>
#include <vector>

// A barrel's breaking animation: the player's touch sets the trigger "Play", the frames run
// and the last one removes the barrel.
class AnimEnv : public Component {
public:
    static inline const std::string kPlayTrigger { "Play" };

    // The animation: pictures shown one after the other on the object's renderer.
    std::vector<Sprite> frames;
    float frameTime { 0.08f };

    AnimEnv() = default;
    AnimEnv(std::vector<Sprite> animation, float secondsPerFrame)
        : frames(std::move(animation))
        , frameTime(secondsPerFrame)
    {
    }

    void OnTriggerEnter2D(Collider2D& other) override;
    // Starts the animation the trigger names; a second trigger while it plays changes nothing.
    void SetTrigger(const std::string& trigger);
    bool playing() const { return isPlaying; }
    // The animation's end event.
    void Death();

private:
    Routine Play();
    bool isPlaying { false };
};
