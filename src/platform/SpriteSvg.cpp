/*
 * Parses an SVG document, draws it on a Cairo surface of the requested size and converts the
 * pixels to the library's form. Each failure leaves the picture empty and sets error; success does
 * not touch error, so a caller should test the picture and not the text. The handle and surface
 * are released on both outcomes of the drawing.
 */
#include "platform/SpriteLibrary.h"

#include <librsvg/rsvg.h>

#include <algorithm>

// SVG documents through librsvg on the desktop; the browser build, which has no librsvg, draws
// them with nanosvg instead (platform/web/WebSpriteSvg.cpp).
SpriteImage SpriteLibrary::FromSvg(const std::string& svg, int width, int height, std::string& error)
{
    SpriteImage out;
    if (width <= 0 || height <= 0) {
        error = "no size";
        return out;
    }
    GError* gerror = nullptr;
    RsvgHandle* handle
        = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &gerror);
    if (!handle) {
        error = gerror ? gerror->message : "unreadable SVG";
        if (gerror)
            g_error_free(gerror);
        return out;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    const RsvgRectangle viewport { 0, 0, static_cast<double>(width), static_cast<double>(height) };
    const bool drawn = rsvg_handle_render_document(handle, cr, &viewport, &gerror);
    cairo_destroy(cr);
    // Cairo requires a flush before its pixels are read directly, so that pending drawing has
    // reached memory.
    cairo_surface_flush(surface);
    if (!drawn) {
        error = gerror ? gerror->message : "SVG does not draw";
        if (gerror)
            g_error_free(gerror);
    } else {
        // Cairo keeps premultiplied native-endian ARGB; the library keeps straight RGBA.
        out = SpriteImage(width, height);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        // Cairo may pad its rows, so they are stepped by its stride in bytes and not by the width.
        const int stride = cairo_image_surface_get_stride(surface);
        for (int y = 0; y < height; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
            for (int x = 0; x < width; ++x) {
                const uint32_t p = row[x];
                const uint32_t a = p >> 24;
                // Divides the alpha back out, rounding to nearest: 64 stored at alpha 128 gives
                // (64 * 255 + 64) / 128 = 128. Alpha 0 yields 0 and avoids the division.
                auto un = [&](int shift) {
                    const uint32_t c = (p >> shift) & 0xff;
                    return static_cast<uint8_t>(a ? std::min<uint32_t>(255, (c * 255 + a / 2) / a) : 0);
                };
                // Cairo holds red at bit 16 and blue at bit 0, the reverse of Rgba's layout.
                out.at(x, y) = SpriteImage::Rgba(un(16), un(8), un(0), static_cast<uint8_t>(a));
            }
        }
    }
    cairo_surface_destroy(surface);
    g_object_unref(handle);
    return out;
}
