#pragma once

#include "platform/Math.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Pixels for sprite names. The game's art is drawn in code: content registers either finished
// images or painters for a name prefix ("tile/", "icon/item/"), and a backend that draws asks
// for the pixels of a name the first time it needs them.
struct SpriteImage {
    int width { 0 };
    int height { 0 };
    std::vector<uint32_t> pixels; // RGBA, 0xAABBGGRR in memory order r, g, b, a
    // Pixels at each edge that keep their size when the picture is stretched (panel frames).
    int border { 0 };
    // Smoothed when scaled (icons, panels, text); pixel art is scaled to crisp pixels instead.
    bool smooth { true };
    bool empty() const { return width == 0 || height == 0; }

    SpriteImage() = default;
    SpriteImage(int w, int h, uint32_t fill = 0)
        : width(w)
        , height(h)
        , pixels(static_cast<size_t>(w) * static_cast<size_t>(h), fill)
    {
    }
    uint32_t& at(int x, int y)
    {
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
    uint32_t get(int x, int y) const
    {
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
    void Set(int x, int y, uint32_t rgba)
    {
        if (x >= 0 && y >= 0 && x < width && y < height)
            at(x, y) = rgba;
    }
    // Alpha-blends a colour over a pixel.
    void Blend(int x, int y, uint32_t rgba);
    void FillRect(int x, int y, int w, int h, uint32_t rgba);
    void FillCircle(float cx, float cy, float r, uint32_t rgba);
    void Outline(uint32_t rgba);
    static uint32_t Rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255)
    {
        return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16) | (uint32_t(a) << 24);
    }
    static uint32_t FromColor(Color c);
};

class SpriteLibrary {
public:
    using Painter = std::function<SpriteImage(const std::string& name)>;

    static void Register(const std::string& name, SpriteImage image);
    // A painter for every name that starts with the prefix (the longest matching prefix wins).
    static void RegisterPainter(const std::string& prefix, Painter painter);
    // The pixels for a name: registered, painted, or a plain placeholder tile (and a log line
    // once per name) so that a missing picture never hides a widget.
    static std::shared_ptr<const SpriteImage> Get(const std::string& name);
    static bool Has(const std::string& name);
    // Writes an image as a PNG file; returns false (and logs) on failure.
    static bool WritePng(const SpriteImage& image, const std::string& path);
    // Draws an SVG document into a width x height picture (librsvg); an empty picture and the
    // reason in error when it does not read.
    static SpriteImage FromSvg(const std::string& svg, int width, int height, std::string& error);
    // Counts the registrations: a backend that keeps pixels by name checks it to notice a
    // picture replaced under its name.
    static unsigned Generation();
    // The names that were asked for and had no art (each was drawn as a plain tile).
    static std::vector<std::string> Missing();
};
