/*
 * Turns requests for named pictures, plain fills, atlas spots and caller textures into SDL draw
 * calls. Picture looks its name up through Find, Part makes four vertices of each piece, and Emit
 * queues them until the texture or blend changes, when Flush sends the batch. Pixels are handed
 * over late: PageTexture uploads a page's changed areas when a quad asks for that page. Whatever
 * is drawn past the queue calls Flush first, so the order of requests holds. Open must succeed
 * before any drawing, and a frame runs BeginFrame, the draws, EndFrame, Present.
 */
#include "platform/sdl/SdlRenderer.h"

#include "platform/Log.h"
#include "platform/SpriteLibrary.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>

namespace {
// Clamped before the cast because a Uint8 would wrap: 1.2 would give 306 and end up as 50. With
// lround, 0.5 becomes 127.5 and then 128.
SDL_Color ToSdl(Color c)
{
    auto b = [](float v) { return static_cast<Uint8>(std::lround(Mathf::Clamp01(v) * 255.f)); };
    return { b(c.r), b(c.g), b(c.b), b(c.a) };
}

const char* const kWhite = "\x01white";

SDL_BlendMode ToSdl(SdlRenderer::Blend b)
{
    return b == SdlRenderer::Blend::Add ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
}
}

SdlRenderer::~SdlRenderer()
{
    // SDL_DestroyRenderer also frees the textures made from it, so these must go first; afterwards
    // the pointers would dangle.
    for (auto& [name, e] : entries)
        if (e.own)
            SDL_DestroyTexture(e.own);
    for (SDL_Texture* t : pageTextures)
        if (t)
            SDL_DestroyTexture(t);
    if (renderer)
        SDL_DestroyRenderer(renderer);
}

bool SdlRenderer::Open(SDL_Window* window, bool vsync, std::string& error)
{
    const Uint32 flags = SDL_RENDERER_ACCELERATED | (vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    renderer = SDL_CreateRenderer(window, -1, flags);
    if (!renderer)
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        error = std::string("SDL_CreateRenderer: ") + SDL_GetError();
        return false;
    }
    // Needed by the unbatched Fill for see-through colours; textures carry a blend mode of their
    // own.
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    return true;
}

void SdlRenderer::OutputSize(int& w, int& h) const
{
    SDL_GetRendererOutputSize(renderer, &w, &h);
}

void SdlRenderer::BeginFrame(Color clear)
{
    const SDL_Color b = ToSdl(clear);
    SDL_SetRenderDrawColor(renderer, b.r, b.g, b.b, 255);
    SDL_RenderClear(renderer);
    frame = {};
}

// The reference stays valid while other names are added, since an unordered_map does not move its
// elements on a rehash.
SdlRenderer::Entry& SdlRenderer::Find(const std::string& name)
{
    const unsigned generation = SpriteLibrary::Generation();
    auto [it, fresh] = entries.try_emplace(name);
    Entry& e = it->second;
    // fresh is tested too because a new entry starts at generation 0, which could equal the
    // library's.
    if (!fresh && e.generation == generation)
        return e;
    // New, or the library changed since: a picture replaced under its name is packed again.
    auto image = SpriteLibrary::Get(name);
    e.generation = generation;
    // The library may have changed for another name. The same image pointer means the packed
    // pixels still hold, so only the generation is noted.
    if (!fresh && image == e.image)
        return e;
    e.image = image;
    if (e.own) {
        SDL_DestroyTexture(e.own);
        e.own = nullptr;
    }
    e.spot = atlas.Add(*image, image->smooth);
    if (!e.spot.valid())
        Log::Warn("SdlRenderer: '{}' ({} x {}) is larger than an atlas page; drawn from its own texture",
            name, image->width, image->height);
    return e;
}

// Made on first use, so a batched run creates none for pictures that fit a page. If creation
// fails, own stays null and the next draw tries again.
SDL_Texture* SdlRenderer::OwnTexture(Entry& e)
{
    if (e.own)
        return e.own;
    const SpriteImage& img = *e.image;
    e.own = SDL_CreateTexture(
        renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, img.width, img.height);
    if (e.own) {
        SDL_UpdateTexture(e.own, nullptr, img.pixels.data(), img.width * 4);
        SDL_SetTextureBlendMode(e.own, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(e.own, img.smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    }
    return e.own;
}

SDL_Texture* SdlRenderer::PageTexture(int page)
{
    const int size = atlas.PageSize();
    while (static_cast<int>(pageTextures.size()) <= page) {
        const int index = static_cast<int>(pageTextures.size());
        SDL_Texture* t
            = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, size, size);
        if (t) {
            SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(
                t, atlas.GetPage(index).smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
        } else {
            Log::Error("SdlRenderer: no atlas texture: {}", SDL_GetError());
        }
        // A failed texture is pushed as null to keep index and page number equal. Emit then drops
        // that page's quads, and creation is not tried again.
        pageTextures.push_back(t);
    }
    SDL_Texture* t = pageTextures[static_cast<size_t>(page)];
    if (t) {
        const SpriteImage& pixels = atlas.GetPage(page).pixels;
        // The rows of an area lie a whole page width apart, hence the pitch of size * 4. On a 1024
        // page an area at x 3, y 2 starts at pixel 2 * 1024 + 3 = 2051.
        for (const SpriteAtlas::Area& a : atlas.TakeDirty(page)) {
            const SDL_Rect r { a.x, a.y, a.w, a.h };
            SDL_UpdateTexture(t, &r,
                &pixels
                     .pixels[static_cast<size_t>(a.y) * static_cast<size_t>(size) + static_cast<size_t>(a.x)],
                size * 4);
        }
    }
    return t;
}

void SdlRenderer::Flush()
{
    if (current && !indices.empty()) {
        // Set for each batch because normal and additive quads share the same page textures.
        SDL_SetTextureBlendMode(current, ToSdl(currentBlend));
        SDL_RenderGeometry(renderer, current, vertices.data(), static_cast<int>(vertices.size()),
            indices.data(), static_cast<int>(indices.size()));
        ++frame.drawCalls;
    }
    vertices.clear();
    indices.clear();
    current = nullptr;
}

void SdlRenderer::Emit(SDL_Texture* texture, const SDL_Vertex (&v)[4], Blend blend)
{
    if (!texture)
        return;
    // Must come before current and currentBlend change, as Flush draws the queued quads with the
    // old pair.
    if (texture != current || blend != currentBlend)
        Flush();
    current = texture;
    currentBlend = blend;
    const int base = static_cast<int>(vertices.size());
    // Indices count from the start of the batch, so the second quad has base 4 and adds the
    // triangles 4, 5, 6 and 4, 6, 7.
    vertices.insert(vertices.end(), std::begin(v), std::end(v));
    for (int i : { 0, 1, 2, 0, 2, 3 })
        indices.push_back(base + i);
    ++frame.quads;
}

void SdlRenderer::Part(Entry& e, const SDL_Rect& src, const SDL_FRect& dst, Color tint, float degrees,
    bool flipX, bool flipY, Blend blend)
{
    const SDL_Color c = ToSdl(tint);
    if (!batched || !e.spot.valid()) {
        // The former path: one texture per picture, one copy per quad.
        Flush();
        SDL_Texture* t = OwnTexture(e);
        if (!t)
            return;
        SDL_SetTextureColorMod(t, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(t, c.a);
        SDL_SetTextureBlendMode(t, ToSdl(blend));
        const int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
        SDL_RenderCopyExF(renderer, t, &src, &dst, degrees, nullptr, static_cast<SDL_RendererFlip>(flip));
        ++frame.drawCalls;
        ++frame.quads;
        return;
    }
    const float inv = 1.f / static_cast<float>(atlas.PageSize());
    // Pixels of the picture are shifted by its spot and divided by the page size: spot.x 100,
    // src.x 8 and src.w 16 on a 1024 page give u from 108/1024 to 124/1024.
    float u0 = static_cast<float>(e.spot.x + src.x) * inv,
          u1 = static_cast<float>(e.spot.x + src.x + src.w) * inv;
    float v0 = static_cast<float>(e.spot.y + src.y) * inv,
          v1 = static_cast<float>(e.spot.y + src.y + src.h) * inv;
    if (flipX)
        std::swap(u0, u1);
    if (flipY)
        std::swap(v0, v1);
    const float cx = dst.x + dst.w / 2, cy = dst.y + dst.h / 2;
    const float hw = dst.w / 2, hh = dst.h / 2;
    const float rad = degrees * 3.14159265f / 180.f;
    const float cs = std::cos(rad), sn = std::sin(rad);
    auto at = [&](float x, float y) {
        if (degrees == 0)
            return SDL_FPoint { cx + x, cy + y };
        // With y down this turns clockwise: at 90 degrees the offset (10, 0), right of the centre,
        // becomes (0, 10), below it.
        return SDL_FPoint { cx + x * cs - y * sn, cy + x * sn + y * cs };
    };
    const SDL_Vertex v[4] = {
        { at(-hw, -hh), c, { u0, v0 } },
        { at(hw, -hh), c, { u1, v0 } },
        { at(hw, hh), c, { u1, v1 } },
        { at(-hw, hh), c, { u0, v1 } },
    };
    Emit(PageTexture(e.spot.page), v, blend);
}

void SdlRenderer::Picture(const std::string& name, const SDL_FRect& dst, Color tint, float degrees,
    bool flipX, bool flipY, const SDL_Rect* src, Blend blend)
{
    if (dst.w <= 0 || dst.h <= 0 || tint.a <= 0)
        return;
    Entry& e = Find(name);
    const SpriteImage& art = *e.image;
    if (src) {
        Part(e, *src, dst, tint, degrees, flipX, flipY, blend);
        return;
    }
    const int b = art.border;
    // Part turns each piece about its own centre, so nine rotated slices would come apart; a
    // rotated frame is drawn whole.
    if (b <= 0 || degrees != 0) {
        Part(e, { 0, 0, art.width, art.height }, dst, tint, degrees, flipX, flipY, blend);
        return;
    }
    // A frame whose edges keep their pixel size while the middle stretches.
    const float edge = std::min({ static_cast<float>(b), dst.w / 2, dst.h / 2 });
    // The source is cut at the border, the target at edge. Art 64 wide with border 16, drawn 200
    // wide, gives xs 0, 16, 48, 64 and dx offsets 0, 16, 184, 200. Drawn 20 wide, edge is 10 and
    // the middle column, left with no width, is skipped.
    const int xs[4] = { 0, b, art.width - b, art.width };
    const int ys[4] = { 0, b, art.height - b, art.height };
    const float dx[4] = { dst.x, dst.x + edge, dst.x + dst.w - edge, dst.x + dst.w };
    const float dy[4] = { dst.y, dst.y + edge, dst.y + dst.h - edge, dst.y + dst.h };
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            const SDL_Rect s { xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j] };
            const SDL_FRect d { dx[i], dy[j], dx[i + 1] - dx[i], dy[j + 1] - dy[j] };
            if (s.w > 0 && s.h > 0 && d.w > 0 && d.h > 0)
                Part(e, s, d, tint, 0, false, false, blend);
        }
}

void SdlRenderer::Fill(const SDL_FRect& dst, Color color)
{
    if (dst.w <= 0 || dst.h <= 0 || color.a <= 0)
        return;
    if (!batched) {
        Flush();
        const SDL_Color c = ToSdl(color);
        SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
        SDL_RenderFillRectF(renderer, &dst);
        ++frame.drawCalls;
        ++frame.quads;
        return;
    }
    // A fill is a tinted quad cut from a white square in the atlas, so it can join the batch of
    // pictures on the same page.
    const SpriteAtlas::Spot* white = Kept(kWhite);
    if (!white)
        white = &(kept[kWhite] = atlas.Add(SpriteImage(4, 4, SpriteImage::Rgba(255, 255, 255)), true));
    // The middle of the white square, so that smoothing never reaches its rim.
    SpriteAtlas::Spot inner = *white;
    inner.x += 1;
    inner.y += 1;
    inner.w = inner.h = 2;
    Quad(inner, dst, color);
}

// The first image under a key wins: a later call with other pixels gets the earlier spot back.
SpriteAtlas::Spot SdlRenderer::Keep(const std::string& key, const SpriteImage& image)
{
    if (auto it = kept.find(key); it != kept.end())
        return it->second;
    SpriteAtlas::Spot spot = atlas.Add(image, image.smooth);
    kept[key] = spot;
    return spot;
}

// The pointer outlasts later calls to Keep, because nothing is removed from kept and its elements
// do not move.
const SpriteAtlas::Spot* SdlRenderer::Kept(const std::string& key) const
{
    auto it = kept.find(key);
    return it == kept.end() ? nullptr : &it->second;
}

void SdlRenderer::Quad(const SpriteAtlas::Spot& spot, const SDL_FRect& dst, Color tint)
{
    if (!spot.valid() || dst.w <= 0 || dst.h <= 0)
        return;
    const SDL_Color c = ToSdl(tint);
    const float inv = 1.f / static_cast<float>(atlas.PageSize());
    const float u0 = static_cast<float>(spot.x) * inv, u1 = static_cast<float>(spot.x + spot.w) * inv;
    const float v0 = static_cast<float>(spot.y) * inv, v1 = static_cast<float>(spot.y + spot.h) * inv;
    const SDL_Vertex v[4] = {
        { { dst.x, dst.y }, c, { u0, v0 } },
        { { dst.x + dst.w, dst.y }, c, { u1, v0 } },
        { { dst.x + dst.w, dst.y + dst.h }, c, { u1, v1 } },
        { { dst.x, dst.y + dst.h }, c, { u0, v1 } },
    };
    Emit(PageTexture(spot.page), v);
}

void SdlRenderer::Texture(SDL_Texture* texture, const SDL_FRect& dst, Color tint)
{
    if (!texture)
        return;
    Flush();
    const SDL_Color c = ToSdl(tint);
    SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(texture, c.a);
    SDL_RenderCopyF(renderer, texture, nullptr, &dst);
    ++frame.drawCalls;
    ++frame.quads;
}

// No change of texture follows the last batch to push it out, so it is flushed here, before the
// counts are copied for LastFrame.
void SdlRenderer::EndFrame()
{
    Flush();
    frame.pages = atlas.PageCount();
    last = frame;
}

void SdlRenderer::Present()
{
    SDL_RenderPresent(renderer);
}

// Reads back the render target, so it belongs after EndFrame, when the queued quads have been
// drawn, and before Present, after which SDL leaves the back buffer undefined.
bool SdlRenderer::Screenshot(const std::string& path)
{
    int w, h;
    OutputSize(w, h);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s)
        return false;
    const bool ok = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) == 0
        && IMG_SavePNG(s, path.c_str()) == 0;
    if (!ok)
        Log::Error("SdlRenderer: screenshot {} failed: {}", path, SDL_GetError());
    SDL_FreeSurface(s);
    return ok;
}
