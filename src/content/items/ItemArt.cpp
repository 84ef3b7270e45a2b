#include "content/items/ItemArt.h"

#include "items/ItemCatalogue.h"

#include <algorithm>
#include <cmath>

namespace {
struct Rgb {
    uint8_t r, g, b;
};

// The rarity colours of the panels' tags.
Rgb RarityRgb(int code)
{
    switch (code) {
    case 1:
        return { 0x47, 0x96, 0xFF };
    case 2:
        return { 0xF8, 0x48, 0xFF };
    case 3:
        return { 0xFF, 0xA0, 0x0D };
    default:
        return { 0x3C, 0xC8, 0x50 };
    }
}

uint32_t C(Rgb c, int shade = 0, uint8_t a = 255)
{
    auto s = [&](uint8_t v) { return static_cast<uint8_t>(std::clamp(int(v) + shade, 0, 255)); };
    return SpriteImage::Rgba(s(c.r), s(c.g), s(c.b), a);
}

const Rgb kSteel { 190, 196, 206 };
const Rgb kWood { 130, 84, 44 };
const Rgb kLeather { 120, 80, 50 };

// Coordinates are given on a 32-pixel grid and scaled to the image.
struct Pen {
    SpriteImage& img;
    float k;
    void Rect(float x, float y, float w, float h, uint32_t c)
    {
        img.FillRect(static_cast<int>(x * k), static_cast<int>(y * k), std::max(1, static_cast<int>(std::ceil(w * k))),
            std::max(1, static_cast<int>(std::ceil(h * k))), c);
    }
    void Circle(float x, float y, float r, uint32_t c) { img.FillCircle(x * k, y * k, r * k, c); }
    void Line(float x0, float y0, float x1, float y1, float width, uint32_t c)
    {
        const int steps = static_cast<int>(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0)) * k) + 1;
        for (int i = 0; i <= steps; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(steps);
            img.FillCircle((x0 + (x1 - x0) * t) * k, (y0 + (y1 - y0) * t) * k, width * k / 2, c);
        }
    }
};

void Sword(Pen& p, Rgb rar, int variant)
{
    const Rgb blade = variant == 1 ? Rgb { 214, 220, 230 } : kSteel;
    p.Line(8, 24, 25, 6, 3.2f + variant * 0.6f, C(blade));
    p.Line(9, 23, 24, 8, 1, C(blade, 40));
    p.Line(6, 19, 13, 26, 2.5f, C(rar));
    p.Line(4, 28, 8, 24, 2.5f, C(kLeather));
    p.Circle(4, 28, 1.8f, C(rar, -30));
}

void Bow(Pen& p, Rgb rar, int variant)
{
    for (int i = 0; i <= 24; ++i) {
        const float t = static_cast<float>(i) / 24.f * 3.14159f;
        p.Circle(10 + std::sin(t) * (9 + variant), 4 + 24 * static_cast<float>(i) / 24.f, 1.6f, C(variant ? rar : kWood));
    }
    p.Line(10, 4, 10, 28, 0.6f, C({ 235, 235, 220 }));
    p.Line(10, 16, 28, 16, 1, C(kWood, 30));
    p.Line(25, 13, 29, 16, 1, C(rar));
    p.Line(25, 19, 29, 16, 1, C(rar));
}

void Shield(Pen& p, Rgb rar, int variant)
{
    p.Rect(6, 4, 20, 16, C(variant ? kSteel : kWood));
    for (int y = 20; y < 29; ++y) {
        const float half = 10.f * (1.f - static_cast<float>(y - 20) / 9.f);
        p.Rect(16 - half, static_cast<float>(y), half * 2, 1, C(variant ? kSteel : kWood));
    }
    p.Rect(6, 4, 20, 2, C(rar));
    p.Rect(15, 6, 2, 20, C(rar, -20));
    p.Circle(16, 13, 3, C(rar, 30));
}

void Armor(Pen& p, Rgb rar, int variant)
{
    const Rgb body = variant ? kSteel : kLeather;
    p.Rect(8, 6, 16, 22, C(body));
    p.Rect(3, 6, 6, 8, C(body, -20));
    p.Rect(23, 6, 6, 8, C(body, -20));
    p.Rect(13, 6, 6, 3, C({ 30, 30, 36 }));
    p.Rect(8, 16, 16, 2, C(rar));
    p.Rect(15, 9, 2, 19, C(rar, -30));
}

void Helmet(Pen& p, Rgb rar, int variant)
{
    const Rgb metal = variant ? Rgb { 214, 220, 230 } : kSteel;
    p.Circle(16, 17, 11, C(metal));
    p.Rect(5, 17, 22, 10, C(metal));
    p.Rect(9, 16, 14, 3, C({ 30, 30, 36 }));
    p.Rect(15, 19, 2, 8, C(metal, -40));
    p.Rect(5, 26, 22, 2, C(rar));
    p.Rect(14, 3, 4, 4, C(rar, 20));
}

void Potion(Pen& p)
{
    p.Circle(16, 19, 9, C({ 210, 40, 50 }));
    p.Circle(13, 16, 3, C({ 255, 140, 140 }));
    p.Rect(13, 5, 6, 7, C({ 200, 220, 230 }, 0, 200));
    p.Rect(12, 3, 8, 3, C(kWood));
}

// The catalogue entry behind an icon or rig name, by id or sprite id.
const CatalogueEntry* Entry(const std::string& key, bool bySprite)
{
    for (const CatalogueEntry& e : ItemCatalogue::Main().items) {
        if ((bySprite ? e.spriteId : e.id) == key)
            return &e;
    }
    return nullptr;
}

SpriteImage PaintItem(const CatalogueEntry* e, const std::string& key, int size)
{
    SpriteImage img(size, size);
    Pen p { img, static_cast<float>(size) / 32.f };
    if (!e) {
        if (key == "HealthPotion")
            Potion(p);
        else
            p.Circle(16, 16, 10, C({ 128, 128, 128 }));
        return img;
    }
    const Rgb rar = RarityRgb(e->rarity);
    const int variant = key.empty() || key.back() != '2' ? 0 : 1;
    switch (e->type) {
    case ItemCatalogue::TypeHelmet:
        Helmet(p, rar, variant);
        break;
    case ItemCatalogue::TypeArmor:
        Armor(p, rar, variant);
        break;
    case ItemCatalogue::TypeShield:
        Shield(p, rar, variant);
        break;
    default:
        if (e->itemClass == ItemCatalogue::ClassBow)
            Bow(p, rar, variant);
        else
            Sword(p, rar, variant);
        break;
    }
    return img;
}

SpriteImage PaintUi(const std::string& what)
{
    SpriteImage img(16, 16, SpriteImage::Rgba(40, 40, 52, 220));
    if (what == "cell") {
        img.Outline(SpriteImage::Rgba(90, 90, 110));
    } else if (what.starts_with("slot")) {
        const int k = what.back() - '0';
        Pen p { img, 0.5f };
        const Rgb ghost { 150, 150, 160 };
        if (k == 0)
            Helmet(p, ghost, 0);
        else if (k == 1)
            Armor(p, ghost, 0);
        else if (k == 2)
            Shield(p, ghost, 0);
        else
            Sword(p, ghost, 0);
        img.Outline(SpriteImage::Rgba(90, 90, 110));
    } else if (what.starts_with("bg")) {
        const int k = std::clamp(what.back() - '0', 0, 3);
        static const int codes[4] = { -1, 1, 2, 3 };
        const Rgb rar = RarityRgb(codes[k]);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                img.at(x, y) = C(rar, -120 + y * 4);
        img.Outline(C(rar));
    }
    return img;
}
}

SpriteImage ItemArt::Paint(const std::string& name)
{
    const std::string icon = "items/icon/";
    const std::string rig = "items/rig/";
    const std::string ui = "items/ui/";
    if (name.starts_with(icon)) {
        const std::string id = name.substr(icon.size());
        return PaintItem(Entry(id, false), id, IconSize);
    }
    if (name.starts_with(rig)) {
        // Shields and weapons go on the rig by their sprite id, helmets and armour by their id.
        const std::string id = name.substr(rig.size());
        const CatalogueEntry* e = Entry(id, true);
        return PaintItem(e ? e : Entry(id, false), id, RigSize);
    }
    if (name.starts_with(ui))
        return PaintUi(name.substr(ui.size()));
    if (name == "items/chestOpen") {
        SpriteImage img(16, 16);
        img.FillRect(2, 6, 12, 8, SpriteImage::Rgba(150, 96, 40));
        img.FillRect(2, 2, 12, 3, SpriteImage::Rgba(120, 76, 30));
        img.FillRect(3, 6, 10, 2, SpriteImage::Rgba(255, 220, 90));
        return img;
    }
    return PaintItem(nullptr, "", IconSize);
}
