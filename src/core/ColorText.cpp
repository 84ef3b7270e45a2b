/*
 * Recolours the Text on its own object every frame; the game clock alone sets the colour.
 */
#include "core/ColorText.h"

#include "core/ImageColorLerp.h"

#include "platform/GameObject.h"
#include "platform/Time.h"
#include "platform/UI.h"

#include <algorithm>

Color ColorText::At(float t)
{
    // The cap holds gold while the ping-pong is above 1.
    float f = std::min(1.f, ImageColorLerp::PingPong(t, 2));
    Color white = Color::White();
    return { white.r + (Glow.r - white.r) * f, white.g + (Glow.g - white.g) * f, white.b + (Glow.b - white.b) * f, 1 };
}

void ColorText::Update()
{
    if (auto* text = GetComponent<Text>())
        text->color = At(Time::time());
}
