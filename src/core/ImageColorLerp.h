#pragma once

#include "platform/Component.h"
#include "platform/Math.h"

// Pulses its image from white to red and back every two seconds (a warning, a locked thing).
class ImageColorLerp : public Component {
public:
    void Update() override;

    static Color At(float t);
    // t bounced between 0 and length: up for length seconds, down for length seconds.
    static float PingPong(float t, float length);
};
