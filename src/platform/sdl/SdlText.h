#pragma once

#include "platform/Math.h"
#include "platform/RichText.h"
#include "platform/UI.h"
#include "platform/sdl/SdlRenderer.h"

#include <SDL_ttf.h>

#include <list>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

// Text through SDL2_ttf: rich text parsed by the shared parser, word-wrapped into its box and
// aligned; a text that does not fit its box even wrapped is drawn smaller, down to its minimum
// size. Batched, every glyph is a picture in the renderer's atlas, so a panel's words cost no
// texture of their own; unbatched, each styled run is its own texture as before. Two faces:
// DejaVu Sans for reading, League Spartan for titles and numbers. Made without a renderer it
// only measures (a layout check needs no window).
class SdlText {
public:
    struct Style {
        int fontSize { 28 };
        bool bold { false };
        TextAnchor align { TextAnchor::MiddleCenter };
        Color color { Color::White() };
        bool rich { true };
        Text::Face face { Text::Face::Auto };
        // The smallest size the text may shrink to, in its own units; 0 for the default share
        // of fontSize (MinShare).
        int minFontSize { 0 };
    };
    // How far a text shrinks by default before it is left to overflow.
    static constexpr float MinShare = 0.7f;

    // What a text takes in a box: the size it is drawn at (pixels), the extent of its lines
    // and whether that lies inside the box.
    struct Extent {
        int px { 0 };
        float width { 0 };
        float height { 0 };
        bool fits { true };
    };

    explicit SdlText(SdlRenderer& renderer);
    // Measures only.
    SdlText();
    ~SdlText();
    SdlText(const SdlText&) = delete;
    SdlText& operator=(const SdlText&) = delete;

    // Checks that the fonts open; false with the reason.
    bool Open(std::string& error);
    // Draws a text into a screen box (y down); scale turns the text's units into pixels.
    void Draw(const SDL_FRect& box, const std::string& text, const Style& style, float scale);
    Extent Measure(float boxWidth, float boxHeight, const std::string& text, const Style& style, float scale);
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
    struct Fitted {
        std::vector<std::vector<Piece>> lines;
        std::vector<int> heights;
        TTF_Font* baseFont { nullptr };
        Extent extent;
    };
    // Wraps a text at one pixel size.
    Fitted Wrap(float boxWidth, const std::string& text, const Style& style, float scale, int basePx);
    // The largest size from the style's down to its minimum at which the text fits the box.
    Fitted Fit(float boxWidth, float boxHeight, const std::string& text, const Style& style, float scale);
    TTF_Font* Font(FaceKind kind, int px);
    FaceKind KindOf(const RichRun& run, const Style& style, int px) const;
    // Whether a font has a glyph for every character of a text.
    static bool Provides(TTF_Font* font, const std::string& text);
    const Glyph& GlyphOf(TTF_Font* font, FaceKind kind, int px, uint32_t codepoint);
    int Width(TTF_Font* font, FaceKind kind, int px, const std::string& text);
    void DrawPiece(const Piece& piece, float x, float top);
    SDL_Texture* RunTexture(TTF_Font* font, const std::string& text, int& w, int& h);

    SdlRenderer* renderer { nullptr };
    // The size each text was last fitted at, so that a frame wraps each text once.
    std::unordered_map<std::string, int> fittedPx;
    std::map<std::pair<int, int>, TTF_Font*> fonts;
    std::unordered_map<std::string, Glyph> glyphs;
    struct CachedRun {
        SDL_Texture* texture;
        int w, h;
    };
    std::list<std::pair<std::string, CachedRun>> runLru;
    std::unordered_map<std::string, std::list<std::pair<std::string, CachedRun>>::iterator> runIndex;
};
