#include "content/hud/HudArt.h"

#include <cmath>
#include <cstdlib>

namespace {
constexpr int Size = 64;

uint32_t Rgba(int r, int g, int b, int a = 255)
{
    return SpriteImage::Rgba(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b), static_cast<uint8_t>(a));
}

void Diamond(SpriteImage& img, float cx, float cy, float r, uint32_t c)
{
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            if (std::fabs(x + 0.5f - cx) + std::fabs(y + 0.5f - cy) <= r)
                img.Blend(x, y, c);
}

SpriteImage Coin(uint32_t face, uint32_t rim)
{
    SpriteImage img(Size, Size, 0);
    img.FillCircle(32, 32, 26, rim);
    img.FillCircle(32, 32, 21, face);
    img.FillRect(29, 20, 6, 24, rim);
    img.Outline(Rgba(30, 20, 10));
    return img;
}

SpriteImage Rune(uint32_t stone)
{
    SpriteImage img(Size, Size, 0);
    Diamond(img, 32, 32, 28, stone);
    Diamond(img, 32, 32, 14, Rgba(255, 255, 255, 90));
    img.FillRect(30, 16, 4, 32, Rgba(20, 20, 30, 200));
    img.Outline(Rgba(15, 15, 20));
    return img;
}

SpriteImage Equip(int kind)
{
    SpriteImage img(Size, Size, 0);
    uint32_t steel = Rgba(150, 160, 175, 200);
    switch (kind) {
    case 0: // helmet
        img.FillCircle(32, 36, 20, steel);
        img.FillRect(12, 36, 40, 14, 0);
        img.FillRect(14, 34, 36, 6, steel);
        break;
    case 1: // armour
        img.FillRect(16, 12, 32, 40, steel);
        img.FillRect(8, 12, 10, 16, steel);
        img.FillRect(46, 12, 10, 16, steel);
        break;
    case 2: // shield
        img.FillCircle(32, 30, 22, steel);
        Diamond(img, 32, 42, 16, steel);
        break;
    default: // weapon
        img.FillRect(29, 8, 6, 38, steel);
        img.FillRect(18, 44, 28, 5, steel);
        img.FillRect(29, 49, 6, 10, Rgba(110, 70, 40, 220));
        break;
    }
    img.Outline(Rgba(20, 20, 25, 200));
    return img;
}

SpriteImage Potion()
{
    SpriteImage img(Size, Size, 0);
    img.FillCircle(32, 26, 20, Rgba(210, 30, 40));
    img.FillRect(26, 44, 12, 12, Rgba(190, 200, 210));
    img.FillRect(24, 54, 16, 5, Rgba(120, 80, 40));
    img.FillCircle(25, 20, 5, Rgba(255, 255, 255, 120));
    img.Outline(Rgba(30, 10, 10));
    return img;
}

SpriteImage Gem()
{
    SpriteImage img(Size, Size, 0);
    Diamond(img, 32, 32, 26, Rgba(60, 200, 240));
    Diamond(img, 28, 36, 10, Rgba(255, 255, 255, 110));
    img.Outline(Rgba(10, 30, 50));
    return img;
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
    img.border = 8;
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
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x)
            if (y >= 24 && y < 30 && x > 22 && x < 42)
                img.at(x, y) = 0;
    img.FillRect(16, 30, 32, 26, Rgba(200, 160, 60));
    img.FillRect(30, 38, 4, 10, Rgba(40, 30, 10));
    img.Outline(Rgba(20, 20, 20));
    return img;
}

// A skill icon: a coloured disc with a stroke whose angle follows the skill id, so the icons
// of different skills tell apart at a glance.
SpriteImage Skill(int id)
{
    SpriteImage img(Size, Size, 0);
    int hue = (id * 67) % 360;
    float h = static_cast<float>(hue) / 60.f;
    float x = 1 - std::fabs(std::fmod(h, 2.f) - 1);
    float rgb[3] = { 0, 0, 0 };
    int sector = static_cast<int>(h);
    const int order[6][3] = { { 0, 1, 2 }, { 1, 0, 2 }, { 2, 0, 1 }, { 2, 1, 0 }, { 1, 2, 0 }, { 0, 2, 1 } };
    rgb[order[sector % 6][0]] = 1;
    rgb[order[sector % 6][1]] = x;
    img.FillCircle(32, 32, 28, Rgba(static_cast<int>(40 + 180 * rgb[0]), static_cast<int>(40 + 180 * rgb[1]),
                                  static_cast<int>(40 + 180 * rgb[2])));
    float angle = static_cast<float>(id) * 0.6f;
    for (int k = -18; k <= 18; ++k)
        img.FillCircle(32 + std::cos(angle) * static_cast<float>(k), 32 + std::sin(angle) * static_cast<float>(k), 3.5f,
            Rgba(255, 255, 255, 220));
    img.Outline(Rgba(15, 15, 20));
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
            int k = y * 40 / h + ((x * 13 + y * 7) % 5);
            img.at(x, y) = Rgba(t[0] + k, t[1] + k, t[2] + k);
        }
    return img;
}
}

SpriteImage HudArt::Paint(const std::string& name)
{
    if (name == "hud/icon/coin")
        return Coin(Rgba(250, 200, 40), Rgba(200, 140, 20));
    if (name == "hud/icon/gold")
        return Coin(Rgba(255, 225, 90), Rgba(220, 160, 30));
    if (name == "hud/icon/potion")
        return Potion();
    if (name == "hud/icon/gems")
        return Gem();
    if (name == "hud/icon/runeUpgrade")
        return Rune(Rgba(60, 90, 255));
    if (name == "hud/equip/helmet")
        return Equip(0);
    if (name == "hud/equip/armor")
        return Equip(1);
    if (name == "hud/equip/shield")
        return Equip(2);
    if (name == "hud/equip/weapon")
        return Equip(3);
    if (name == "hud/rune/rare")
        return Rune(Rgba(71, 150, 255));
    if (name == "hud/rune/epic")
        return Rune(Rgba(248, 72, 255));
    if (name == "hud/rune/legendary")
        return Rune(Rgba(255, 160, 13));
    if (name == "hud/frame")
        return Frame();
    if (name == "hud/dot")
        return Dot();
    if (name == "hud/plus")
        return Plus();
    if (name == "hud/close")
        return Lock();
    if (name == "hud/invisible")
        return SpriteImage(4, 4, 0);
    if (name.rfind("hud/skill/", 0) == 0)
        return Skill(std::atoi(name.c_str() + 10));
    if (name == "hud/attack/warrior")
        return Equip(3);
    if (name == "hud/attack/archer")
        return Skill(11);
    if (name.rfind("hud/bg/", 0) == 0)
        return Background(std::atoi(name.c_str() + 7));
    return {};
}
