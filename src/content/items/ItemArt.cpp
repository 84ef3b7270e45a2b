/*
 * Paints item pictures from their sprite names. Paint tells by the prefix whether a name is a bag
 * icon, gear worn on the rig or a bag widget, and hands the rest of the name to the matching
 * painter. Bag icons take their kind and rarity from the catalogue entry, so ItemCatalogue::Main
 * has to be filled before they are painted. A name that fits no prefix, or an icon id that is
 * neither in the catalogue nor the potion, gives an empty image.
 */
#include "content/items/ItemArt.h"

#include "content/art/FigureArt.h"
#include "content/art/IconArt.h"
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
    // Clamping keeps a shaded channel from wrapping round in a byte: 0x47 is 71, and with a shade
    // of -120 it becomes 0, not 207.
    auto s = [&](uint8_t v) { return static_cast<uint8_t>(std::clamp(int(v) + shade, 0, 255)); };
    return SpriteImage::Rgba(s(c.r), s(c.g), s(c.b), a);
}

// Coordinates are given on a 32-pixel grid and scaled to the image.
struct Pen {
    SpriteImage& img;
    float k;
    void Rect(float x, float y, float w, float h, uint32_t c)
    {
        img.FillRect(static_cast<int>(x * k), static_cast<int>(y * k),
            std::max(1, static_cast<int>(std::ceil(w * k))), std::max(1, static_cast<int>(std::ceil(h * k))),
            c);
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

// The catalogue entry behind an icon or rig name, by id or sprite id.
const CatalogueEntry* Entry(const std::string& key, bool bySprite)
{
    for (const CatalogueEntry& e : ItemCatalogue::Main().items) {
        if ((bySprite ? e.spriteId : e.id) == key)
            return &e;
    }
    return nullptr;
}

// The bag icon: the item kind's icon (one per type and variant) in a light shade of its rarity.
SpriteImage PaintItem(const CatalogueEntry* e, const std::string& key, int size)
{
    if (!e) {
        if (key != "HealthPotion")
            return {};
        return IconArt::Draw(IconArt::ItemIcon("Potion"), { 1, 0.3f, 0.36f, 1 }, IconArt::Style::Plain, size);
    }
    // Only a final 2 selects the second drawing. The empty test comes first because back() needs
    // at least one character.
    const std::string variant = key.empty() || key.back() != '2' ? "1" : "2";
    std::string kind = "Sword";
    if (e->type == ItemCatalogue::TypeHelmet)
        kind = "Helmet";
    else if (e->type == ItemCatalogue::TypeArmor)
        kind = "Armor";
    else if (e->type == ItemCatalogue::TypeShield)
        kind = "Shield";
    else if (e->itemClass == ItemCatalogue::ClassBow)
        kind = "Bow";
    const Rgb rar = RarityRgb(e->rarity);
    // Maps a channel from 0..255 to 0.4..1, which keeps a tint of the rarity without dark tones:
    // 71 gives about 0.57 and 255 gives 1.
    auto light = [](uint8_t v) { return (static_cast<float>(v) / 255.f) * 0.6f + 0.4f; };
    return IconArt::Draw(IconArt::ItemIcon(kind + variant), { light(rar.r), light(rar.g), light(rar.b), 1 },
        IconArt::Style::Plain, size);
}

SpriteImage PaintUi(const std::string& what)
{
    SpriteImage img(16, 16, SpriteImage::Rgba(40, 40, 52, 220));
    if (what == "cell") {
        img.Outline(SpriteImage::Rgba(90, 90, 110));
    } else if (what.starts_with("slot")) {
        // An empty equipment slot: the kind it takes, as a grey ghost.
        static const char* const kinds[4] = { "Helmet1", "Armor1", "Shield1", "Sword1" };
        // The last character picks the kind, so slot2 gives the shield; the clamp keeps the index
        // within the four kinds when a name ends in something else.
        const int k = std::clamp(what.back() - '0', 0, 3);
        SpriteImage cell(64, 64, SpriteImage::Rgba(40, 40, 52, 220));
        const SpriteImage ghost = IconArt::Draw(
            IconArt::ItemIcon(kinds[k]), { 0.55f, 0.56f, 0.62f, 1 }, IconArt::Style::Plain, 56);
        // The 56-pixel ghost is offset by 4 so that it sits centred in the 64-pixel cell. Its
        // alpha is cut to three quarters, 200 becoming 150, while the colour bits stay as they
        // are.
        for (int y = 0; y < ghost.height; ++y)
            for (int x = 0; x < ghost.width; ++x)
                cell.Blend(
                    x + 4, y + 4, (ghost.get(x, y) & 0x00ffffff) | ((ghost.get(x, y) >> 24) * 3 / 4 << 24));
        cell.Outline(SpriteImage::Rgba(90, 90, 110));
        for (int i = 0; i < 64; ++i) {
            cell.at(i, 0) = cell.at(i, 63) = cell.at(0, i) = cell.at(63, i) = SpriteImage::Rgba(90, 90, 110);
        }
        return cell;
    } else if (what.starts_with("bg")) {
        const int k = std::clamp(what.back() - '0', 0, 3);
        // The -1 for bg0 matches no case in RarityRgb and so gets its default, the green.
        static const int codes[4] = { -1, 1, 2, 3 };
        const Rgb rar = RarityRgb(codes[k]);
        // Each row is four steps lighter than the one before, from a shade of -120 at y 0 to -60
        // at y 15.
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
    const std::string ui = "items/ui/";
    if (name.starts_with(icon)) {
        const std::string id = name.substr(icon.size());
        return PaintItem(Entry(id, false), id, IconSize);
    }
    if (name.starts_with("items/rig/"))
        return FigureArt::GearOf(name.substr(10), 0, "idle", 0);
    if (name.starts_with(ui))
        return PaintUi(name.substr(ui.size()));
    return {};
}
