/*
 * Turns the running time into a tint by lowering green and blue together.
 */
#include "core/ImageColorLerp.h"

#include "platform/GameObject.h"
#include "platform/Time.h"
#include "platform/UI.h"

#include <cmath>

float ImageColorLerp::PingPong(float t, float length)
{
    if (length <= 0)
        return 0;
    // With length 1, t = 1.5 gives 1 - |1.5 - 1| = 0.5.
    float cycle = std::fmod(std::fabs(t), 2 * length);
    return length - std::fabs(cycle - length);
}

Color ImageColorLerp::At(float t)
{
    float f = PingPong(t, 1);
    return { 1, 1 - f, 1 - f, 1 };
}

void ImageColorLerp::Update()
{
    if (auto* image = GetComponent<Image>())
        image->color = At(Time::time());
}
