// The dungeon's objects as pixel art that reads as what it is: barrels with hoops (and their
// breaking frames), a chest with a gold lock, crystals in clusters, a coin with a rim, banners
// with a crest, bones and cracks on the floor. Each is registered under its own name, which is
// longer than the dungeon content's "dungeon/" prefix, so these win over its plain shapes.
#include "content/art/DungeonArt.h"

#include "platform/SpriteLibrary.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {
uint32_t C(int r, int g, int b, int a = 255)
{
    return SpriteImage::Rgba(static_cast<uint8_t>(std::clamp(r, 0, 255)),
        static_cast<uint8_t>(std::clamp(g, 0, 255)), static_cast<uint8_t>(std::clamp(b, 0, 255)),
        static_cast<uint8_t>(a));
}
const uint32_t kInk = C(22, 18, 24);

SpriteImage Pixel(SpriteImage img)
{
    img.Outline(kInk);
    img.smooth = false;
    return img;
}

// broken: 0 whole, 1-3 the breaking frames (staves falling apart).
SpriteImage Barrel(int broken)
{
    SpriteImage img(16, 16);
    if (broken == 0) {
        for (int y = 2; y < 15; ++y) {
            const int bulge = (y > 4 && y < 12) ? 1 : 0;
            img.FillRect(3 - bulge, y, 10 + 2 * bulge, 1, C(150, 92, 46));
            img.FillRect(3 - bulge, y, 2, 1, C(120, 70, 34));
            img.FillRect(11 + bulge, y, 1, 1, C(176, 116, 62));
        }
        for (int hoop : { 4, 11 })
            img.FillRect(2, hoop, 12, 1, C(96, 96, 108));
        img.FillRect(4, 2, 8, 1, C(186, 130, 74));
        return Pixel(img);
    }
    // Staves spread and drop as it breaks.
    for (int s = 0; s < 4; ++s) {
        const int x = 3 + s * 3 + (s < 2 ? -broken : broken);
        const int y = 4 + broken * 2 + (s % 2) * broken;
        img.FillRect(x, y, 2, 10 - broken * 2, C(150 - 10 * s, 92, 46));
    }
    return Pixel(img);
}

SpriteImage Chest()
{
    SpriteImage img(16, 16);
    img.FillRect(2, 5, 12, 9, C(140, 84, 38));
    img.FillRect(2, 4, 12, 3, C(170, 106, 52));
    img.FillRect(2, 8, 12, 1, C(96, 56, 24));
    img.FillRect(2, 5, 1, 9, C(210, 170, 70));
    img.FillRect(13, 5, 1, 9, C(210, 170, 70));
    img.FillRect(7, 7, 2, 3, C(250, 216, 90));
    img.Set(7, 9, kInk);
    return Pixel(img);
}

SpriteImage Crystal(int variant)
{
    SpriteImage img(16, 16);
    const int hue[3][3] = { { 90, 170, 255 }, { 170, 110, 255 }, { 90, 230, 200 } };
    const int* h = hue[variant % 3];
    auto shard = [&](int x, int top, int w, int bottom) {
        for (int y = top; y < bottom; ++y) {
            const int half = std::min(w, (y - top) + 1);
            for (int i = -half; i < half; ++i) {
                const int light = i < 0 ? 40 : -20;
                img.Set(x + i, y, C(h[0] + light, h[1] + light, h[2] + light));
            }
        }
        img.Set(x - 1, top + 2, C(255, 255, 255));
    };
    shard(8, 1, 2, 14);
    shard(4, 6, 2, 14);
    shard(12, 5, 2, 14);
    img.FillRect(2, 14, 12, 1, C(70, 64, 72));
    return Pixel(img);
}

SpriteImage Coin()
{
    SpriteImage img(16, 16);
    img.FillCircle(8, 8, 5.5f, C(200, 140, 30));
    img.FillCircle(8, 8, 4.2f, C(255, 210, 70));
    img.FillRect(7, 5, 2, 6, C(200, 140, 30));
    img.Set(6, 5, C(255, 250, 200));
    return Pixel(img);
}

SpriteImage Banner()
{
    SpriteImage img(16, 16);
    img.FillRect(3, 1, 10, 1, C(120, 90, 50));
    for (int y = 2; y < 15; ++y) {
        const int cut = y > 11 ? y - 11 : 0;
        img.FillRect(4 + cut, y, 8 - 2 * cut, 1, C(150, 30, 44));
    }
    img.FillRect(4, 2, 8, 1, C(220, 180, 70));
    img.FillRect(7, 5, 2, 5, C(230, 190, 80));
    img.FillRect(6, 6, 4, 2, C(230, 190, 80));
    return Pixel(img);
}

SpriteImage Bones(int variant)
{
    SpriteImage img(16, 16);
    const uint32_t bone = C(226, 220, 200);
    if (variant == 2) { // a crack in the floor
        int x = 3, y = 4;
        for (int i = 0; i < 9; ++i) {
            img.Set(x, y, C(40, 34, 30, 200));
            x += 1;
            y += (i % 3 == 0) ? 1 : 0;
        }
        img.smooth = false;
        return img;
    }
    img.FillRect(4, 8, 8, 2, bone);
    img.FillCircle(4, 8.5f, 1.6f, bone);
    img.FillCircle(12, 8.5f, 1.6f, bone);
    if (variant == 1) {
        img.FillCircle(9, 5, 3, bone); // a skull beside it
        img.Set(8, 5, kInk);
        img.Set(10, 5, kInk);
    }
    return Pixel(img);
}
}

void DungeonArt::RegisterPainters()
{
    SpriteLibrary::RegisterPainter("dungeon/barrel", [](const std::string& n) {
        return Barrel(n == "dungeon/barrel" ? 0 : std::clamp(n.back() - '0', 1, 3));
    });
    SpriteLibrary::RegisterPainter("dungeon/chest", [](const std::string&) { return Chest(); });
    SpriteLibrary::RegisterPainter(
        "dungeon/crystal", [](const std::string& n) { return Crystal(n.back() - '0'); });
    SpriteLibrary::RegisterPainter("dungeon/coin", [](const std::string&) { return Coin(); });
    SpriteLibrary::RegisterPainter("dungeon/banner", [](const std::string&) { return Banner(); });
    SpriteLibrary::RegisterPainter(
        "dungeon/bones", [](const std::string& n) { return Bones(n.back() == '1' ? 1 : 0); });
    SpriteLibrary::RegisterPainter("dungeon/crack", [](const std::string&) { return Bones(2); });
}
