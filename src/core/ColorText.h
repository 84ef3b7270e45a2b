#pragma once

#include "platform/Component.h"
#include "platform/Math.h"

// Makes its text glow gold and back, for texts that want attention (a reward, a free chest).
class ColorText : public Component {
public:
    static constexpr Color Glow { 1, 235.f / 255.f, 4.f / 255.f, 1 };

    void Update() override;

    // The colour at game time t: white for a moment, then towards gold, held, and back, over
    // a four-second cycle.
    static Color At(float t);
};
