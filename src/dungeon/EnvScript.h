#pragma once

#include "platform/Component.h"
#include "platform/Rendering.h"

#include <vector>

// A decoration that shows one of its pictures, drawn at random when it is created.
class EnvScript : public Component {
public:
    static constexpr float kDecorationDepth = -2.15f;
    static constexpr float kWallDepth = -1.4f;

    std::vector<Sprite> sprites;
    int numSprite { 0 };

    EnvScript() = default;
    explicit EnvScript(std::vector<Sprite> choices)
        : sprites(std::move(choices))
    {
    }

    void Awake() override;
};
