/*
 * Paints small pictures pixel by pixel and returns them by name. Paint compares the name with
 * those it knows and calls the matching painter, which starts from a fully transparent image and
 * returns it by value. Nothing is cached, so each call paints again, and an unknown name gives a
 * default-constructed image.
 */
#include "content/hud/HudArt.h"

#include <cmath>
#include <cstdlib>

namespace {
constexpr int Size = 64;

// The casts wrap values outside 0 to 255, so callers have to keep their sums in range.
uint32_t Rgba(int r, int g, int b, int a = 255)
{
    return SpriteImage::Rgba(
        static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b), static_cast<uint8_t>(a));
}

SpriteImage Frame()
{
    // A gold rectangle outline that stretches around any widget.
    SpriteImage img(Size, Size, 0);
    uint32_t gold = Rgba(255, 200, 40);
    img.FillRect(0, 0, Size, 6, gold);
    img.FillRect(0, Size - 6, Size, 6, gold);
    img.FillRect(0, 0, 6, Size, gold);
    img.FillRect(Size - 6, 0, 6, Size, gold);
    // Wider than the 6 pixel bars, so the bars lie wholly inside the border and keep their
    // thickness when stretched.
    img.border = 8;
    return img;
}

// A torch's flame, white-hot at its heart; the hub tints it as it flickers.
SpriteImage Flame()
{
    SpriteImage img(24, 32, 0);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 24; ++x) {
            const float t = static_cast<float>(y) / 31.f; // 0 at the tip
            // Half the flame's width in this row: 0 at the tip, widest at about 5 pixels where t
            // is 0.4, and 2 at the bottom.
            const float half = 10.f * std::sqrt(t) * (1.2f - t);
            // Distance from the axis, 0 in the middle and 1 at the edge. The lower limit avoids
            // dividing by zero in the top row, which stays empty.
            const float d = std::fabs(static_cast<float>(x) + 0.5f - 12) / std::max(half, 0.01f);
            if (d > 1)
                continue;
            const int g = static_cast<int>(120 + 130 * (1 - d) * t);
            const int b = static_cast<int>(40 + 180 * std::max(0.f, 1 - d * 1.6f) * t);
            // Opaque up to d = 0.6, then fading to nothing at the edge.
            img.at(x, y) = Rgba(255, std::min(255, g), std::min(255, b),
                static_cast<int>(255 * std::min(1.f, (1 - d) * 2.5f)));
        }
    return img;
}

SpriteImage Dot()
{
    SpriteImage img(32, 32, 0);
    img.FillCircle(16, 16, 13, Rgba(230, 30, 30));
    img.FillCircle(13, 12, 4, Rgba(255, 255, 255, 120));
    img.Outline(Rgba(40, 0, 0));
    return img;
}

SpriteImage Plus()
{
    SpriteImage img(Size, Size, 0);
    img.FillRect(26, 10, 12, 44, Rgba(220, 220, 220));
    img.FillRect(10, 26, 44, 12, Rgba(220, 220, 220));
    return img;
}

SpriteImage Lock()
{
    SpriteImage img(Size, Size, 0);
    img.FillCircle(32, 24, 14, Rgba(180, 180, 190));
    img.FillCircle(32, 24, 8, 0);
    // Clears columns 23 to 41 in rows 24 to 29, which opens the ring down to the body drawn from
    // row 30.
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x)
            if (y >= 24 && y < 30 && x > 22 && x < 42)
                img.at(x, y) = 0;
    img.FillRect(16, 30, 32, 26, Rgba(200, 160, 60));
    img.FillRect(30, 38, 4, 10, Rgba(40, 30, 10));
    img.Outline(Rgba(20, 20, 20));
    return img;
}

SpriteImage Background(int variant)
{
    const int w = 240, h = 135;
    SpriteImage img(w, h, 0);
    const int tint[3][3] = { { 40, 30, 60 }, { 30, 50, 45 }, { 60, 35, 30 } };
    const int* t = tint[variant % 3];
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // A gradient of 0 to 39 from top to bottom plus a pattern of 0 to 4. The largest sum
            // is 60 + 43 = 103, well within a byte.
            int k = y * 40 / h + ((x * 13 + y * 7) % 5);
            img.at(x, y) = Rgba(t[0] + k, t[1] + k, t[2] + k);
        }
    return img;
}
}

SpriteImage HudArt::Paint(const std::string& name)
{
    if (name == "hud/frame")
        return Frame();
    if (name == "hud/dot")
        return Dot();
    if (name == "hud/plus")
        return Plus();
    if (name == "hud/close")
        return Lock();
    if (name == "hud/flame")
        return Flame();
    if (name == "hud/invisible")
        return SpriteImage(4, 4, 0);
    // The number follows the 7 characters of the prefix: "hud/bg/4" gives variant 4, which takes
    // tint 4 % 3 = 1.
    if (name.rfind("hud/bg/", 0) == 0)
        return Background(std::atoi(name.c_str() + 7));
    return {};
}
