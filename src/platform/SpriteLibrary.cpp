/*
 * Keeps one process-wide table of pictures by name, with the pixel drawing that builds them and a
 * PNG writer. Get answers from the table, then from a painter, then with a placeholder, and stores
 * whatever it made, so a name is painted once. Registering a picture or a painter raises the
 * generation; a picture stored by Get does not.
 */
#include "platform/SpriteLibrary.h"

#include "platform/Log.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

namespace {
struct LibraryState {
    std::map<std::string, std::shared_ptr<const SpriteImage>> images;
    std::map<std::string, SpriteLibrary::Painter> painters;
    std::set<std::string> warned;
    unsigned generation { 0 };
};

LibraryState& State()
{
    // Built on first use, so a static initialiser in another source file can register art before
    // main.
    static LibraryState state;
    return state;
}

uint32_t HashColor(const std::string& name)
{
    // An FNV-1a hash gives a name the same colour in every run. Seven bits a channel on top of 90
    // keep each channel between 90 and 217.
    uint32_t h = 2166136261u;
    for (unsigned char c : name)
        h = (h ^ c) * 16777619u;
    return SpriteImage::Rgba(static_cast<uint8_t>(90 + (h & 0x7f)),
        static_cast<uint8_t>(90 + ((h >> 8) & 0x7f)), static_cast<uint8_t>(90 + ((h >> 16) & 0x7f)));
}
}

uint32_t SpriteImage::FromColor(Color c)
{
    // Clamping comes first so that the rounded value fits a byte; 0.5 becomes 127.5 and rounds to
    // 128.
    auto to8 = [](float v) { return static_cast<uint8_t>(std::lround(Mathf::Clamp01(v) * 255.f)); };
    return Rgba(to8(c.r), to8(c.g), to8(c.b), to8(c.a));
}

void SpriteImage::Blend(int x, int y, uint32_t rgba)
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return;
    uint32_t a = rgba >> 24;
    if (a == 255) {
        at(x, y) = rgba;
        return;
    }
    uint32_t dst = at(x, y);
    // Works in integers and rounds down: 200 over 100 at alpha 128 gives (200 * 128 + 100 * 127) /
    // 255 = 150.
    auto mix = [&](int shift) {
        uint32_t s = (rgba >> shift) & 0xff, d = (dst >> shift) & 0xff;
        return ((s * a + d * (255 - a)) / 255) << shift;
    };
    uint32_t da = dst >> 24;
    // The new alpha covers part of what the old one left open: 128 over 128 gives 128 + 63 = 191.
    uint32_t outA = a + da * (255 - a) / 255;
    at(x, y) = mix(0) | mix(8) | mix(16) | (outA << 24);
}

void SpriteImage::FillRect(int x, int y, int w, int h, uint32_t rgba)
{
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i)
            Blend(i, j, rgba);
}

void SpriteImage::FillCircle(float cx, float cy, float r, uint32_t rgba)
{
    // The casts cut toward zero, so the box is a pixel larger on each side than the circle. The
    // distance test on pixel centres decides what is drawn, and Blend drops what lies off the
    // picture.
    for (int j = static_cast<int>(cy - r - 1); j <= static_cast<int>(cy + r + 1); ++j)
        for (int i = static_cast<int>(cx - r - 1); i <= static_cast<int>(cx + r + 1); ++i) {
            float dx = i + 0.5f - cx, dy = j + 0.5f - cy;
            if (dx * dx + dy * dy <= r * r)
                Blend(i, j, rgba);
        }
}

void SpriteImage::Outline(uint32_t rgba)
{
    // Neighbours are read from a copy. Reading the picture being changed would let fresh outline
    // pixels count as edges and spread the line.
    SpriteImage copy = *this;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if ((copy.get(x, y) >> 24) != 0)
                continue;
            bool edge = false;
            for (auto [dx, dy] : { std::pair { 1, 0 }, { -1, 0 }, { 0, 1 }, { 0, -1 } }) {
                int nx = x + dx, ny = y + dy;
                // Only a neighbour more than half opaque draws the line, so a faint fringe gets no
                // outline.
                if (nx >= 0 && ny >= 0 && nx < width && ny < height && (copy.get(nx, ny) >> 24) > 128)
                    edge = true;
            }
            if (edge)
                at(x, y) = rgba;
        }
}

void SpriteLibrary::Register(const std::string& name, SpriteImage image)
{
    // Whoever still holds the old picture keeps it alive through its shared pointer; the table
    // moves on to the new one.
    State().images[name] = std::make_shared<const SpriteImage>(std::move(image));
    ++State().generation;
}

void SpriteLibrary::RegisterPainter(const std::string& prefix, Painter painter)
{
    // Pictures already in the table stay as they are; the painter serves names that are not stored
    // yet.
    State().painters[prefix] = std::move(painter);
    ++State().generation;
}

unsigned SpriteLibrary::Generation()
{
    return State().generation;
}

std::vector<std::string> SpriteLibrary::Missing()
{
    return { State().warned.begin(), State().warned.end() };
}

bool SpriteLibrary::Has(const std::string& name)
{
    auto& s = State();
    if (s.images.count(name))
        return true;
    // A matching prefix counts without running its painter, so Get can still end in a placeholder
    // if that painter returns an empty picture.
    for (auto& [prefix, p] : s.painters)
        if (name.rfind(prefix, 0) == 0)
            return true;
    return false;
}

std::shared_ptr<const SpriteImage> SpriteLibrary::Get(const std::string& name)
{
    auto& s = State();
    if (auto it = s.images.find(name); it != s.images.end())
        return it->second;
    const Painter* best = nullptr;
    size_t bestLen = 0;
    // For "icon/item/x" a painter of "icon/item/" beats one of "icon/". Accepting an equal length
    // lets an empty prefix, of length 0, match as the last resort.
    for (auto& [prefix, p] : s.painters)
        if (name.rfind(prefix, 0) == 0 && prefix.size() >= bestLen) {
            best = &p;
            bestLen = prefix.size();
        }
    SpriteImage img;
    if (best)
        img = (*best)(name);
    // Reached both when no painter matched and when the painter returned nothing.
    if (img.empty()) {
        if (s.warned.insert(name).second)
            Log::Warn("SpriteLibrary: no art for '{}'; drawing a plain tile", name);
        img = SpriteImage(16, 16, HashColor(name));
        img.Outline(SpriteImage::Rgba(20, 20, 20));
    }
    auto shared = std::make_shared<const SpriteImage>(std::move(img));
    // A placeholder is stored like any other picture, so later calls return the same tile until
    // Register replaces it.
    s.images[name] = shared;
    return shared;
}

bool SpriteLibrary::WritePng(const SpriteImage& image, const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        Log::Error("SpriteLibrary: cannot write {}", path);
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports an error by jumping back to this setjmp, so a failure in any of the calls
    // below also lands in this branch, which frees the structs and closes the file.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        Log::Error("SpriteLibrary: PNG encoding failed for {}", path);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
        PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Rows go out as raw memory. Rgba puts red in the lowest byte, so on a little-endian machine
    // the bytes already lie in the order PNG expects.
    for (int y = 0; y < image.height; ++y)
        png_write_row(png,
            reinterpret_cast<png_const_bytep>(
                &image.pixels[static_cast<size_t>(y) * static_cast<size_t>(image.width)]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return true;
}
