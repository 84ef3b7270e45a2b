#include "platform/SpriteLibrary.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

// nanosvg is plain C written for C compilers; its warnings are not ours to mend. SDL2_image's copy
// marks its sort callback with SDL's calling convention, which is the default one here.
#define SDLCALL
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Weverything"
#define NANOSVG_IMPLEMENTATION
#define NANOSVGRAST_IMPLEMENTATION
#include <nanosvg/nanosvg.h>
#include <nanosvg/nanosvgrast.h>
#pragma clang diagnostic pop
#undef SDLCALL

// SVG documents in the browser build, through nanosvg (the browser has no librsvg). Like the
// desktop's librsvg, the document is scaled to fit the picture, keeping its proportions, and
// centred in it.
SpriteImage SpriteLibrary::FromSvg(const std::string& svg, int width, int height, std::string& error)
{
    SpriteImage out;
    if (width <= 0 || height <= 0) {
        error = "no size";
        return out;
    }
    // nanosvg parses in place.
    std::vector<char> text(svg.begin(), svg.end());
    text.push_back('\0');
    std::unique_ptr<NSVGimage, decltype(&nsvgDelete)> image(nsvgParse(text.data(), "px", 96.0f), &nsvgDelete);
    if (!image || image->width <= 0 || image->height <= 0) {
        error = "unreadable SVG";
        return out;
    }
    std::unique_ptr<NSVGrasterizer, decltype(&nsvgDeleteRasterizer)> raster(
        nsvgCreateRasterizer(), &nsvgDeleteRasterizer);
    if (!raster) {
        error = "no memory for the rasteriser";
        return out;
    }
    const float scale
        = std::min(static_cast<float>(width) / image->width, static_cast<float>(height) / image->height);
    const float dx = (static_cast<float>(width) - image->width * scale) / 2;
    const float dy = (static_cast<float>(height) - image->height * scale) / 2;
    out = SpriteImage(width, height);
    // Straight (not premultiplied) RGBA bytes, the library's own order.
    nsvgRasterize(raster.get(), image.get(), dx, dy, scale,
        reinterpret_cast<unsigned char*>(out.pixels.data()), width, height, width * 4);
    return out;
}
