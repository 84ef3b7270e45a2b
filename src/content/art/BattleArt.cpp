// The battle's effects: spells, enemy bolts, impacts, the arrow, the portal, health bars, the
// boss's aura and the on-screen controls, painted in code in the palette of the panels (deep
// slate, warm gold) with vivid colours kept for magic, so everything reads at phone size. The
// figures and what they wear come from data/art/figures (FigureArt). Each painter takes a name
// prefix longer than the battle content's own, so these pictures win over its plain stand-ins.
#include "content/art/BattleArt.h"

#include "content/art/FigureArt.h"
#include "platform/SpriteLibrary.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

namespace {
constexpr float kPi = 3.14159265f;

struct Rgb {
    int r, g, b;
};

// Builds a packed colour. Channels are ints, so shade may push them past either end before the
// clamp; casting first would wrap. For a red of 210 and a shade of 60 the sum 270 becomes 255.
uint32_t C(Rgb c, int a = 255, int shade = 0)
{
    auto k = [&](int v) { return static_cast<uint8_t>(std::clamp(v + shade, 0, 255)); };
    return SpriteImage::Rgba(k(c.r), k(c.g), k(c.b), static_cast<uint8_t>(std::clamp(a, 0, 255)));
}

const Rgb kInk { 22, 20, 30 };
const Rgb kGold { 210, 176, 96 };
const Rgb kSlate { 34, 36, 52 };
const Rgb kSteel { 190, 196, 206 };
const Rgb kWhite { 245, 245, 240 };

// Drawing on a pixel grid with y downwards.
struct Pen {
    // The Pen draws straight into an image it does not own, so the image must outlive it. Strokes
    // go over what is already there, so in the painters below the later call ends on top.
    SpriteImage& img;
    void Rect(int x, int y, int w, int h, uint32_t c)
    {
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i)
                img.Blend(i, j, c);
    }
    void Disc(float cx, float cy, float r, uint32_t c) { img.FillCircle(cx, cy, r, c); }
    void Ellipse(float cx, float cy, float rx, float ry, uint32_t c)
    {
        for (int j = static_cast<int>(cy - ry - 1); j <= static_cast<int>(cy + ry + 1); ++j)
            for (int i = static_cast<int>(cx - rx - 1); i <= static_cast<int>(cx + rx + 1); ++i) {
                const float dx = (i + 0.5f - cx) / rx, dy = (j + 0.5f - cy) / ry;
                if (dx * dx + dy * dy <= 1)
                    img.Blend(i, j, c);
            }
    }
    void Line(float x0, float y0, float x1, float y1, float width, uint32_t c)
    {
        // Stamps discs at most half a pixel apart along the longer axis: a run of 14 pixels gives
        // 29 steps. The added 1 keeps steps above zero when both ends coincide, which the division
        // for t needs. The ends are round and reach width / 2 past the given points.
        const int steps = static_cast<int>(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0)) * 2) + 1;
        for (int i = 0; i <= steps; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(steps);
            img.FillCircle(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, width / 2, c);
        }
    }
    // A soft glow: alpha falls off from the centre.
    void Glow(float cx, float cy, float r, Rgb c, int alpha, float power = 1.5f)
    {
        for (int j = static_cast<int>(cy - r); j <= static_cast<int>(cy + r); ++j)
            for (int i = static_cast<int>(cx - r); i <= static_cast<int>(cx + r); ++i) {
                const float d = std::hypot(i + 0.5f - cx, j + 0.5f - cy) / r;
                // d runs from 0 at the centre to 1 at the edge; the test also keeps pow away from
                // a negative base. A higher power draws the light in: halfway out, alpha 200 falls
                // to 70 with power 1.5 and to 100 with power 1.
                if (d < 1)
                    img.Blend(i, j, C(c, static_cast<int>(alpha * std::pow(1 - d, power))));
            }
    }
    void Ring(float cx, float cy, float r, float width, uint32_t c)
    {
        for (int j = static_cast<int>(cy - r - width); j <= static_cast<int>(cy + r + width); ++j)
            for (int i = static_cast<int>(cx - r - width); i <= static_cast<int>(cx + r + width); ++i) {
                const float d = std::hypot(i + 0.5f - cx, j + 0.5f - cy);
                if (std::fabs(d - r) <= width / 2)
                    img.Blend(i, j, c);
            }
    }
};

// The digit at the end of a name ("battle/bolt/2").
int ViewOf(const std::string& name)
{
    // Reads one character, so "battle/bolt/12" gives 2, and a name that ends in no digit gives 0.
    // Callers clamp the result to their own table.
    const char last = name.empty() ? '0' : name.back();
    return last >= '0' && last <= '9' ? last - '0' : 0;
}

// ---- magic and missiles ----

SpriteImage Burst(Rgb core, Rgb rim, int rays, float seed)
{
    // Layers from the back: wide rim glow, rays, core glow, white centre. Nothing is random: seed
    // turns the star and feeds the sine that sets ray lengths between 14 and 21, so the same
    // arguments give the same picture. With 12 rays and seed 0.3 the first ray stands at 360 * 0.3
    // / 12 = 9 degrees.
    SpriteImage img(48, 48);
    Pen p { img };
    p.Glow(24, 24, 24, rim, 200, 1.2f);
    for (int r = 0; r < rays; ++r) {
        const float a = 2 * kPi * (static_cast<float>(r) + seed) / static_cast<float>(rays);
        const float len = 14 + 7 * std::fabs(std::sin(static_cast<float>(r) * 1.7f + seed));
        p.Line(24, 24, 24 + std::cos(a) * len, 24 + std::sin(a) * len, 3, C(rim, 220));
    }
    p.Glow(24, 24, 14, core, 255, 0.8f);
    p.Disc(24, 24, 5, C(kWhite, 230));
    return img;
}

SpriteImage PaintSpell(const std::string& name)
{
    // The name must begin with the prefix it is registered under; substr throws on one shorter
    // than that. Keys are compared exactly, and an unknown one ends as a plain violet glow.
    const std::string key = name.substr(std::string("battle/spell/").size());
    if (key == "Explosion")
        return Burst({ 255, 200, 60 }, { 240, 90, 30 }, 12, 0.3f);
    if (key == "StunBurst") {
        SpriteImage img = Burst({ 255, 250, 170 }, { 250, 220, 60 }, 8, 0);
        Pen p { img };
        // Zig-zag sparks.
        for (int s = 0; s < 4; ++s) {
            // Each spark runs along (c, d) from radius 8 to 21 and is pushed 3 pixels sideways,
            // along (-d, c), at radius 14. The angles 45, 135, 225 and 315 degrees fall on four of
            // the eight rays that Burst draws with seed 0.
            const float a = kPi / 4 + kPi / 2 * static_cast<float>(s);
            const float c = std::cos(a), d = std::sin(a);
            p.Line(24 + c * 8, 24 + d * 8, 24 + c * 14 - d * 3, 24 + d * 14 + c * 3, 2, C(kWhite));
            p.Line(24 + c * 14 - d * 3, 24 + d * 14 + c * 3, 24 + c * 21, 24 + d * 21, 2, C(kWhite));
        }
        return img;
    }
    SpriteImage img(48, 48);
    Pen p { img };
    if (key == "EnergyBundle") {
        p.Glow(24, 24, 24, { 80, 160, 255 }, 220);
        p.Ring(24, 24, 15, 2, C({ 170, 220, 255 }, 220));
        p.Ring(24, 24, 9, 1.5f, C({ 220, 240, 255 }, 230));
        p.Disc(24, 24, 5, C(kWhite));
    } else if (key == "WitchcraftFlow") {
        p.Glow(24, 24, 24, { 150, 60, 220 }, 170, 1);
        for (int arm = 0; arm < 3; ++arm)
            for (int i = 0; i < 40; ++i) {
                // t goes from 0 to 0.975 along an arm. The radius grows with it to 19.5 while the
                // arm makes just under 1.2 turns; dots swell from 1.2 to about 2.7 and their alpha
                // drops from 230 to about 95. The arms start a third of a turn apart.
                const float t = static_cast<float>(i) / 40.f;
                const float a = 2 * kPi * (t * 1.2f + static_cast<float>(arm) / 3.f);
                p.Disc(24 + std::cos(a) * 20 * t, 24 + std::sin(a) * 20 * t, 1.2f + 1.5f * t,
                    C({ 210, 140, 255 }, static_cast<int>(230 * (1 - t * 0.6f))));
            }
    } else if (key == "PoisonAura") {
        p.Glow(24, 24, 24, { 90, 200, 70 }, 150, 0.7f);
        p.Ring(24, 24, 21, 2, C({ 150, 240, 110 }, 170));
        const float bubbles[6][3] = { { 14, 16, 3 }, { 30, 12, 2 }, { 34, 28, 3.5f }, { 18, 32, 2.5f },
            { 25, 22, 2 }, { 10, 26, 1.5f } };
        for (const auto& b : bubbles) {
            p.Disc(b[0], b[1], b[2], C({ 170, 250, 120 }, 200));
            p.Disc(b[0] - b[2] / 3, b[1] - b[2] / 3, b[2] / 3, C(kWhite, 200));
        }
    } else if (key == "HealingStrike") {
        p.Glow(24, 24, 24, { 120, 255, 160 }, 200);
        // Both pale bars come before both green ones: otherwise the second pale bar would cut the
        // first green one. The green is 2 pixels smaller on each side, which leaves a pale edge
        // around the cross.
        p.Rect(20, 10, 8, 28, C({ 230, 255, 235 }, 240));
        p.Rect(10, 20, 28, 8, C({ 230, 255, 235 }, 240));
        p.Rect(22, 12, 4, 24, C({ 90, 220, 120 }));
        p.Rect(12, 22, 24, 4, C({ 90, 220, 120 }));
    } else {
        p.Glow(24, 24, 24, { 200, 160, 255 }, 200);
    }
    return img;
}

SpriteImage PaintBolt(const std::string& name)
{
    static const Rgb cores[3][2] = { { { 255, 220, 120 }, { 240, 70, 40 } },
        { { 210, 255, 150 }, { 80, 190, 60 } }, { { 230, 200, 255 }, { 130, 60, 210 } } };
    // Digits past the table use its last row: "battle/bolt/7" draws as bolt 2. The discs step from
    // (16, 16) to (14, 14) as they shrink, so the light seems to come from the upper left.
    const int i = std::clamp(ViewOf(name), 0, 2);
    SpriteImage img(32, 32);
    Pen p { img };
    p.Glow(16, 16, 16, cores[i][1], 230, 1.1f);
    p.Disc(16, 16, 7, C(cores[i][1]));
    p.Disc(15, 15, 4, C(cores[i][0]));
    p.Disc(14, 14, 1.5f, C(kWhite));
    return img;
}

SpriteImage PaintImpact(const std::string& name)
{
    const std::string rest = name.substr(std::string("battle/impact/").size());
    int i = 0;
    try {
        // Text that is no number, or one too large for int, makes stoi throw; i then stays 0 and
        // the first impact is drawn.
        i = std::stoi(rest);
    } catch (...) {
    }
    static const Rgb palette[5]
        = { { 255, 235, 160 }, { 255, 120, 60 }, { 120, 200, 255 }, { 190, 120, 255 }, { 140, 240, 110 } };
    // One number picks both parts: i % 5 the colour, i / 5 % 3 the shape. So 7 is the third colour
    // as a shock ring, 0 to 14 are all different, and 15 looks like 0 again.
    const Rgb c = palette[i % 5];
    SpriteImage img(32, 32);
    Pen p { img };
    switch ((i / 5) % 3) {
    case 0: // a star of sparks
        for (int r = 0; r < 8; ++r) {
            const float a = kPi / 4 * static_cast<float>(r) + 0.2f;
            const float len = r % 2 ? 9.f : 14.f;
            p.Line(16, 16, 16 + std::cos(a) * len, 16 + std::sin(a) * len, 2, C(c, 230));
        }
        p.Disc(16, 16, 4, C(kWhite, 240));
        break;
    case 1: // a shock ring
        p.Glow(16, 16, 16, c, 120);
        p.Ring(16, 16, 11, 3, C(c, 230));
        p.Ring(16, 16, 11, 1, C(kWhite, 200));
        break;
    default: // a splash
        p.Glow(16, 16, 13, c, 200, 0.8f);
        for (int d = 0; d < 6; ++d) {
            const float a = kPi / 3 * static_cast<float>(d) + 0.5f;
            p.Disc(16 + std::cos(a) * 11, 16 + std::sin(a) * 11, 2, C(c));
        }
        break;
    }
    return img;
}

SpriteImage PaintArrow(const std::string&)
{
    // Pointing up: the way an arrow at rotation 0 flies.
    SpriteImage img(32, 32);
    Pen p { img };
    p.Rect(15, 7, 2, 21, C({ 170, 120, 70 }));
    for (int y = 0; y < 6; ++y)
        p.Rect(16 - y / 2 - 1, 2 + y, 2 + y, 1, C(kSteel));
    p.Rect(13, 24, 2, 6, C({ 230, 60, 50 }));
    p.Rect(17, 24, 2, 6, C({ 230, 60, 50 }));
    img.Outline(C(kInk, 200));
    return img;
}

SpriteImage PaintPortal(const std::string&)
{
    SpriteImage img(64, 64);
    Pen p { img };
    p.Glow(32, 32, 32, { 90, 220, 230 }, 160, 1);
    p.Disc(32, 32, 22, C({ 20, 24, 60 }, 230));
    for (int arm = 0; arm < 4; ++arm)
        for (int i = 0; i < 50; ++i) {
            // The arms run inwards: at t = 0 a dot lies at radius 22 with alpha 60, and near the
            // centre alpha reaches about 246. The opaque ring painted afterwards covers radius
            // 21.5 to 24.5 and so hides their outer ends.
            const float t = static_cast<float>(i) / 50.f;
            const float a = 2 * kPi * (t * 0.9f + static_cast<float>(arm) / 4.f);
            p.Disc(32 + std::cos(a) * 22 * (1 - t), 32 + std::sin(a) * 22 * (1 - t), 1.5f,
                C({ 140, 240, 255 }, static_cast<int>(60 + 190 * t)));
        }
    p.Ring(32, 32, 23, 3, C({ 120, 230, 240 }));
    p.Ring(32, 32, 26, 1.5f, C(kGold, 220));
    p.Disc(32, 32, 4, C(kWhite, 230));
    return img;
}

// ---- bars, controls and icons ----

SpriteImage PaintBar(const std::string& name)
{
    SpriteImage img(32, 8);
    Pen p { img };
    if (name == "battle/bar/back") {
        p.Rect(0, 0, 32, 8, C(kInk, 220));
        p.Rect(1, 1, 30, 6, C({ 60, 20, 24 }, 220));
        return img;
    }
    // The fill: red with a bright top line, so a part-filled bar still reads as health.
    p.Rect(0, 0, 32, 8, C({ 210, 40, 40 }));
    p.Rect(0, 0, 32, 2, C({ 255, 120, 110 }));
    p.Rect(0, 6, 32, 2, C({ 140, 20, 24 }));
    return img;
}

SpriteImage PaintControl(const std::string& name)
{
    const std::string what = name.substr(std::string("battle/ui/").size());
    SpriteImage img(64, 64);
    Pen p { img };
    if (what == "joystick") {
        p.Disc(32, 32, 31, C(kSlate, 150));
        p.Ring(32, 32, 29, 2.5f, C(kGold, 200));
        p.Ring(32, 32, 17, 1, C(kSteel, 90));
        for (int d = 0; d < 4; ++d) {
            const float a = kPi / 2 * static_cast<float>(d);
            const float cx = 32 + std::cos(a) * 24, cy = 32 + std::sin(a) * 24;
            const float nx = std::cos(a), ny = std::sin(a);
            // Four lines across the direction (nx, ny), each one pixel further out and with half
            // lengths of 4, 3, 2 and 1, make a small triangle that points away from the middle.
            for (int s = 0; s < 4; ++s)
                p.Line(cx + nx * s - ny * (4 - s), cy + ny * s + nx * (4 - s), cx + nx * s + ny * (4 - s),
                    cy + ny * s - nx * (4 - s), 1.2f, C(kGold, 220));
        }
    } else if (what == "knob") {
        p.Disc(32, 34, 30, C(kInk, 120));
        p.Disc(32, 32, 29, C({ 150, 156, 176 }));
        p.Glow(26, 24, 22, kWhite, 160);
        p.Ring(32, 32, 28, 2.5f, C(kGold));
    } else if (what == "attack") {
        p.Disc(32, 32, 31, C({ 120, 30, 30 }));
        p.Glow(32, 26, 28, { 230, 90, 70 }, 150);
        p.Ring(32, 32, 29, 4, C(kGold));
        p.Ring(32, 32, 31, 1.5f, C(kInk));
    } else if (what == "skill") {
        p.Disc(32, 32, 31, C({ 40, 52, 96 }));
        p.Glow(32, 26, 28, { 110, 140, 220 }, 140);
        p.Ring(32, 32, 29, 3.5f, C(kSteel));
        p.Ring(32, 32, 31, 1.5f, C(kInk));
    } else if (what == "ring") {
        p.Ring(32, 32, 28, 2, C(kWhite, 120));
    } else if (what == "glow") {
        p.Glow(32, 32, 32, kWhite, 255, 0.9f);
    } else {
        p.Disc(32, 32, 30, C(kSlate, 180));
    }
    return img;
}

SpriteImage PaintShadow(const std::string&)
{
    // White and soft: the rig tints it translucent black.
    SpriteImage img(32, 12);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 32; ++x) {
            const float dx = (x + 0.5f - 16) / 16, dy = (y + 0.5f - 6) / 6;
            const float d = dx * dx + dy * dy;
            // d is the squared distance, so the shadow stays fully opaque up to d = 0.375, about
            // 0.61 of the way out, and then fades to the edge. Each pixel is assigned once, not
            // blended, so its alpha is exactly the one computed.
            if (d < 1)
                img.at(x, y) = C(kWhite, static_cast<int>(255 * std::min(1.f, (1 - d) * 1.6f)));
        }
    return img;
}

// The ring under the boss, in the colour of its ability (0 magic, 1 physical, 2 poison, 3 none).
SpriteImage PaintAura(const std::string& name)
{
    static const Rgb colors[4] = { { 190, 110, 255 }, { 255, 150, 50 }, { 120, 230, 80 }, { 255, 210, 80 } };
    const int i = std::clamp(ViewOf(name), 0, 3);
    SpriteImage img(64, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            const float dx = (static_cast<float>(x) + 0.5f - 32) / 32,
                        dy = (static_cast<float>(y) + 0.5f - 16) / 16;
            const float d = std::sqrt(dx * dx + dy * dy);
            if (d >= 1)
                continue;
            // A bright rim fading inwards, with a soft glow inside.
            const float rim = std::max(0.f, 1 - std::fabs(d - 0.82f) / 0.14f);
            // rim is 1 at d = 0.82 and falls to 0 at 0.68 and at 0.96. At the peak the sum is 0.95
            // + 0.063, hence the cap at 1; at the centre only the glow is left, with an alpha of
            // about 89. rim also lightens the colour by up to 60.
            const int alpha = static_cast<int>(255 * std::min(1.f, rim * 0.95f + (1 - d) * 0.35f));
            img.at(x, y) = C(colors[i], alpha, static_cast<int>(rim * 60));
        }
    return img;
}

}

// PaintSpell, PaintImpact and PaintControl cut their prefix off with a literal of their own, and
// PaintBar compares a whole name, so a prefix changed here must change there too. The arrow,
// portal and shadow painters ignore the name.
void BattleArt::RegisterPainters()
{
    FigureArt::Register();
    SpriteLibrary::RegisterPainter("battle/aura/", PaintAura);
    SpriteLibrary::RegisterPainter("battle/spell/", PaintSpell);
    SpriteLibrary::RegisterPainter("battle/bolt/", PaintBolt);
    SpriteLibrary::RegisterPainter("battle/impact/", PaintImpact);
    SpriteLibrary::RegisterPainter("battle/arrow", PaintArrow);
    SpriteLibrary::RegisterPainter("battle/portal", PaintPortal);
    SpriteLibrary::RegisterPainter("battle/bar/", PaintBar);
    SpriteLibrary::RegisterPainter("battle/ui/", PaintControl);
    SpriteLibrary::RegisterPainter("rig/shadow", PaintShadow);
}
