#pragma once

#include "platform/Math.h"
#include "platform/SpriteAtlas.h"

#include <SDL.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// Draws pictures by sprite name into the window. Batched (the default), every picture lives in
// the sprite atlas and consecutive quads of one atlas page go out as one SDL_RenderGeometry
// call, in the order they were asked for, so depth order is kept while a frame needs only a
// handful of texture switches. Unbatched is the former path, kept to measure against: one
// texture per picture and one copy call per quad.
class SdlRenderer {
public:
    struct Stats {
        int drawCalls { 0 }; // geometry or copy calls this frame
        int quads { 0 };
        int pages { 0 };
    };

    // How a picture meets what is drawn under it: over it by its alpha, or added to it (a flash).
    enum class Blend { Normal, Add };

    SdlRenderer() = default;
    ~SdlRenderer();
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    bool Open(SDL_Window* window, bool vsync, std::string& error);
    SDL_Renderer* sdl() const { return renderer; }
    void SetBatched(bool on) { batched = on; }
    bool IsBatched() const { return batched; }

    void BeginFrame(Color clear);
    // A picture into a screen rectangle (y down), rotated clockwise by degrees about its centre.
    // src is a part of the picture in its own pixels (null: all of it). A picture with a border
    // is drawn as a nine-slice frame unless a part is asked for.
    void Picture(const std::string& name, const SDL_FRect& dst, Color tint, float degrees = 0,
        bool flipX = false, bool flipY = false, const SDL_Rect* src = nullptr, Blend blend = Blend::Normal);
    void Fill(const SDL_FRect& dst, Color color);
    // Pixels kept in the atlas under a key of the caller's (glyphs); the spot is stable.
    SpriteAtlas::Spot Keep(const std::string& key, const SpriteImage& image);
    const SpriteAtlas::Spot* Kept(const std::string& key) const;
    void Quad(const SpriteAtlas::Spot& spot, const SDL_FRect& dst, Color tint);
    // A texture of the caller's own (the unbatched path's text).
    void Texture(SDL_Texture* texture, const SDL_FRect& dst, Color tint);
    void EndFrame();
    const Stats& LastFrame() const { return last; }

    void Present();
    bool Screenshot(const std::string& path);
    void OutputSize(int& w, int& h) const;

private:
    struct Entry {
        std::shared_ptr<const SpriteImage> image;
        SpriteAtlas::Spot spot;
        SDL_Texture* own { nullptr }; // unbatched path, or a picture too large for a page
        unsigned generation { 0 };
    };
    Entry& Find(const std::string& name);
    SDL_Texture* OwnTexture(Entry& e);
    SDL_Texture* PageTexture(int page);
    void Emit(SDL_Texture* texture, const SDL_Vertex (&v)[4], Blend blend = Blend::Normal);
    void Flush();
    void Part(Entry& e, const SDL_Rect& src, const SDL_FRect& dst, Color tint, float degrees, bool flipX,
        bool flipY, Blend blend);

    SDL_Renderer* renderer { nullptr };
    bool batched { true };
    SpriteAtlas atlas;
    std::vector<SDL_Texture*> pageTextures;
    std::unordered_map<std::string, Entry> entries;
    std::unordered_map<std::string, SpriteAtlas::Spot> kept;
    SDL_Texture* current { nullptr };
    Blend currentBlend { Blend::Normal };
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    Stats frame;
    Stats last;
};
