/*
 * Turns icons.json and the SVG glyphs into finished pictures. Register walks the list that List
 * parses once and keeps, and hands SpriteLibrary one painter for each listed sprite name plus one
 * for the "icon/" prefix. A painter ends in Draw, where Mask rasterises the glyph to alpha values,
 * Grown widens them for the outline and PaintGlyph lays shadow, outline and glyph on the image.
 * Failure travels back as emptiness: an empty mask makes Draw return an empty picture.
 */
#include "content/art/IconArt.h"

#include "content/art/ArtDataText.h"
#include "core/JsonFields.h"
#include "platform/Log.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {
struct Entry {
    // The bare file name; Mask adds the folder and ".svg".
    std::string icon;
    Color color;
    IconArt::Style style;
};

struct IconList {
    std::map<std::string, Entry> sprites;
    // Register makes no painters from these; ItemIcon only looks them up.
    std::map<std::string, std::string> items;
};

// One entry of icons.json's "sprites", read on its own so that a fault costs only it.
bool ReadSprite(const JsonFields::Node& e, Entry& out, std::string& error)
{
    JsonFields r("data/art/icons.json");
    std::string color = "#FFFFFF", style = "plain";
    r.Read(e, "icon", out.icon, JsonFields::Need::NonEmpty);
    r.Read(e, "color", color);
    if (r.Read(e, "style", style) && style != "plain" && style != "badge")
        r.Fail(e, "style", "is \"" + style + "\", neither plain nor badge");
    out.color = Color::FromHex(color.c_str());
    // An unknown style also lands on Plain here, but the failure recorded above makes the function
    // report an error, and List then drops the entry.
    out.style = style == "badge" ? IconArt::Style::Badge : IconArt::Style::Plain;
    return r.Result(error);
}

// Keys: sprites {sprite name: {icon (an svg of data/art/icons), color "#RRGGBB" (white),
// style "plain" | "badge" (plain)}}; items {item look: icon}.
const IconList& List()
{
    // Parsed on the first call and kept for the rest of the run, so references into it stay valid
    // and later changes to the JSON are not seen.
    static const IconList list = [] {
        IconList out;
        JsonFields r("data/art/icons.json");
        const JsonFields::Node root = r.Parse(ArtDataText::Find("icons.json"));
        for (const auto& [name, e] : r.Members(r.Object(root, "sprites"))) {
            Entry entry;
            std::string error;
            if (ReadSprite(e, entry, error))
                out.sprites[name] = entry;
            else
                Log::Error("IconArt: {}; the sprite is left out", error);
        }
        for (const auto& [look, icon] : r.Members(r.Object(root, "items"))) {
            // Each item gets its own reader, so one bad value is reported alone and r is left to
            // speak for the file and its two tables.
            JsonFields one(r.file());
            std::string name;
            if (one.Value(icon, name))
                out.items[look] = name;
            else
                Log::Error("IconArt: {}; the item look is left out", one.error());
        }
        // A fault in the file itself is only logged; whatever entries were gathered are still
        // returned.
        if (!r.ok())
            Log::Error("IconArt: {}", r.error());
        return out;
    }();
    return list;
}

uint8_t To8(float v)
{
    // Clamping comes first because a value outside 0..1 would wrap in the cast. Rounding takes 0.5
    // to 127.5 and then 128.
    return static_cast<uint8_t>(std::lround(Mathf::Clamp01(v) * 255.f));
}

// The icon's shape: its alpha at each pixel of a size x size square, the glyph inset by pad.
std::vector<float> Mask(const std::string& icon, int size, int pad)
{
    std::string svg(ArtDataText::Find("icons/" + icon + ".svg"));
    // A missing icon gives an empty mask without a log line here, while one that exists but fails
    // to draw is logged below.
    if (svg.empty())
        return {};
    // The vendored icons paint in currentColor; white gives the shape as alpha.
    if (const size_t at = svg.find("<svg"); at != std::string::npos)
        svg.insert(at + 4, " color=\"#ffffff\"");
    std::string error;
    // At size 128 a plain icon has pad 9 and an inner square of 110; a badge has pad 25 and an
    // inner square of 78.
    const int inner = size - 2 * pad;
    SpriteImage glyph = SpriteLibrary::FromSvg(svg, inner, inner, error);
    if (glyph.empty()) {
        Log::Error("IconArt: icon {} does not draw: {}", icon, error);
        return {};
    }
    // Starts fully transparent, so the pad around the glyph stays 0 and leaves room for the
    // outline to grow into.
    std::vector<float> mask(static_cast<size_t>(size) * static_cast<size_t>(size), 0.f);
    for (int y = 0; y < inner; ++y)
        for (int x = 0; x < inner; ++x)
            mask[static_cast<size_t>(y + pad) * static_cast<size_t>(size) + static_cast<size_t>(x + pad)]
                = static_cast<float>(glyph.get(x, y) >> 24) / 255.f;
    return mask;
}

// The mask grown by a radius: what an outline of that width covers.
std::vector<float> Grown(const std::vector<float>& mask, int size, int radius)
{
    std::vector<float> out(mask.size(), 0.f);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Each pixel takes the highest alpha found within the radius, which keeps the soft
            // edges of the glyph in the outline. The cost is (2 * radius + 1) squared reads per
            // pixel, 81 at radius 4.
            float best = 0;
            for (int dy = -radius; dy <= radius; ++dy)
                for (int dx = -radius; dx <= radius; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    // The extra 1 fills out the circle on small radii: at radius 2 the limit is 5,
                    // so offset (2, 1) counts while (2, 2), at 8, does not.
                    if (nx < 0 || ny < 0 || nx >= size || ny >= size
                        || dx * dx + dy * dy > radius * radius + 1)
                        continue;
                    best = std::max(best,
                        mask[static_cast<size_t>(ny) * static_cast<size_t>(size) + static_cast<size_t>(nx)]);
                }
            out[static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)] = best;
        }
    return out;
}

void Blend(SpriteImage& img, int x, int y, Color c, float alpha)
{
    if (alpha <= 0)
        return;
    img.Blend(x, y, SpriteImage::Rgba(To8(c.r), To8(c.g), To8(c.b), To8(c.a * alpha)));
}

// The glyph in its colour, lighter at the top, over its dark outline and a soft drop shadow.
void PaintGlyph(SpriteImage& img, const std::vector<float>& mask, int size, Color color, int outline)
{
    // Both the shadow and the dark outline use this grown mask, so the shadow follows the outlined
    // shape and not the bare glyph.
    const std::vector<float> rim = Grown(mask, size, outline);
    const Color ink { 0.07f, 0.06f, 0.09f, 1 };
    const int drop = std::max(1, size / 40);
    // The shadow is the grown mask moved down by drop pixels, 3 at size 128. Rows above drop are
    // skipped because y - drop would index before the start of the mask.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (y >= drop)
                Blend(img, x, y, { 0, 0, 0, 1 },
                    0.35f
                        * rim[static_cast<size_t>(y - drop) * static_cast<size_t>(size)
                            + static_cast<size_t>(x)]);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const size_t i = static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x);
            Blend(img, x, y, ink, rim[i]);
            const float t = static_cast<float>(y) / static_cast<float>(size);
            // Runs from +0.22 at the top to about -0.12 at the bottom and crosses zero near 65% of
            // the height. A positive lift moves a channel toward 1, a negative one scales it down,
            // so a channel of 0.5 becomes 0.61 in the top row and about 0.44 in the last, and
            // never leaves 0..1.
            const float lift = 0.22f * (1 - t) - 0.12f * t;
            const Color c { color.r + (lift > 0 ? (1 - color.r) * lift : color.r * lift),
                color.g + (lift > 0 ? (1 - color.g) * lift : color.g * lift),
                color.b + (lift > 0 ? (1 - color.b) * lift : color.b * lift), 1 };
            Blend(img, x, y, c, mask[i]);
        }
}

std::string Hex(const std::string& s, size_t& at)
{
    // The caller needs both results: at is npos when there is no '@', and the returned text is
    // then empty.
    at = s.find('@');
    return at == std::string::npos ? "" : s.substr(at + 1);
}
}

SpriteImage IconArt::Draw(const std::string& icon, Color color, Style style, int size)
{
    SpriteImage img(size, size);
    if (style == Style::Plain) {
        const std::vector<float> mask = Mask(icon, size, size / 14);
        if (mask.empty())
            return {};
        PaintGlyph(img, mask, size, color, std::max(2, size / 28));
        return img;
    }
    // A badge: a dark disc with a rim of the icon's colour and a glow behind the glyph.
    const float c = static_cast<float>(size) / 2, r = c - 2;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float d = std::hypot(static_cast<float>(x) + 0.5f - c, static_cast<float>(y) + 0.5f - c);
            if (d > r + 1)
                continue;
            // Coverage falls from 1 at distance r to 0 at r + 1, which smooths the outer edge; at
            // 62.5 it is 0.5.
            const float edge = Mathf::Clamp01(r + 1 - d);
            const float t = d / r;
            Color fill { 0.11f + 0.10f * color.r * (1 - t), 0.10f + 0.10f * color.g * (1 - t),
                0.15f + 0.10f * color.b * (1 - t), 1 };
            Blend(img, x, y, fill, edge);
            // At size 128 the coloured rim covers distances above about 54.9, and a two-pixel dark
            // ring inside it separates it from the fill.
            if (d > r - static_cast<float>(size) / 18)
                Blend(img, x, y, color, edge);
            else if (d > r - static_cast<float>(size) / 18 - 2)
                Blend(img, x, y, { 0.05f, 0.05f, 0.07f, 1 }, 1);
        }
    const std::vector<float> mask = Mask(icon, size, size / 5);
    // The disc already painted is thrown away too, so a badge without its glyph gives no picture
    // at all.
    if (mask.empty())
        return {};
    PaintGlyph(img, mask, size, color, std::max(2, size / 40));
    return img;
}

std::vector<std::string> IconArt::SpriteNames()
{
    // Names come out in the map's sorted order; the open-ended "icon/" names are not among them.
    std::vector<std::string> out;
    for (const auto& [name, e] : List().sprites)
        out.push_back(name);
    return out;
}

std::string IconArt::ItemIcon(const std::string& look)
{
    auto it = List().items.find(look);
    return it == List().items.end() ? "" : it->second;
}

void IconArt::Register()
{
    // The entry is copied into the painter by name: clang 14 cannot capture a structured binding.
    for (const auto& [name, entry] : List().sprites)
        SpriteLibrary::RegisterPainter(
            name, [e = entry](const std::string&) { return Draw(e.icon, e.color, e.style); });
    // The name arrives with its prefix, hence the 5. For "icon/sword@FF0000" the '@' is at 10, so
    // the icon is the 5 characters "sword" and the colour "#FF0000". With no '@', or nothing after
    // it, the colour is white.
    SpriteLibrary::RegisterPainter("icon/", [](const std::string& name) {
        size_t at = 0;
        const std::string hex = Hex(name, at);
        const std::string icon = name.substr(5, at == std::string::npos ? std::string::npos : at - 5);
        const Color color = hex.empty() ? Color::White() : Color::FromHex(("#" + hex).c_str());
        return Draw(icon, color, Style::Plain);
    });
}
