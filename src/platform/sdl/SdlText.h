#pragma once

#include "platform/Math.h"
#include "platform/RichText.h"
#include "platform/sdl/SdlRenderer.h"
#include "platform/UI.h"

#include <SDL_ttf.h>

#include <list>
#include <map>
#include <string>
#include <unordered_map>

// Text through SDL2_ttf: rich text parsed by the shared parser, word-wrapped into its box and
// aligned. Batched, every glyph is a picture in the renderer's atlas, so a panel's words cost no
// texture of their own; unbatched, each styled run is its own texture as before. Two faces:
// DejaVu Sans for reading, League Spartan for titles and numbers.
class SdlText {
public:
    struct Style {
        int fontSize { 28 };
        bool bold { false };
        TextAnchor align { TextAnchor::MiddleCenter };
        Color color { Color::White() };
        bool rich { true };
        Text::Face face { Text::Face::Auto };
    };

    explicit SdlText(SdlRenderer& renderer);
    ~SdlText();
    SdlText(const SdlText&) = delete;
    SdlText& operator=(const SdlText&) = delete;

    // Checks that the fonts open; false with the reason.
    bool Open(std::string& error);
    // Draws a text into a screen box (y down); scale turns the text's units into pixels.
    void Draw(const SDL_FRect& box, const std::string& text, const Style& style, float scale);
    // Whether a run of text reads as a number (balances, damage, levels, percentages).
    static bool IsNumber(const std::string& run);

private:
    enum class FaceKind { Body, BodyBold, BodyItalic, Display };
    struct Glyph {
        SpriteAtlas::Spot spot;
        int advance { 0 };
        int offsetX { 0 };
    };
    struct Piece {
        std::string text;
        Color color;
        TTF_Font* font;
        FaceKind kind;
        int px;
        int width;
    };
    TTF_Font* Font(FaceKind kind, int px);
    FaceKind KindOf(const RichRun& run, const Style& style, int px) const;
    const Glyph& GlyphOf(TTF_Font* font, FaceKind kind, int px, uint32_t codepoint);
    int Width(TTF_Font* font, FaceKind kind, int px, const std::string& text);
    void DrawPiece(const Piece& piece, float x, float top);
    SDL_Texture* RunTexture(TTF_Font* font, const std::string& text, int& w, int& h);

    SdlRenderer& renderer;
    std::map<std::pair<int, int>, TTF_Font*> fonts;
    std::unordered_map<std::string, Glyph> glyphs;
    struct CachedRun {
        SDL_Texture* texture;
        int w, h;
    };
    std::list<std::pair<std::string, CachedRun>> runLru;
    std::unordered_map<std::string, std::list<std::pair<std::string, CachedRun>>::iterator> runIndex;
};
