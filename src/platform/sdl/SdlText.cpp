/*
 * Lays rich text out in a box and draws it through SdlRenderer. Measure and Draw both go through
 * Fit, which tries sizes from the wanted one downwards; each try is a Wrap that splits the parsed
 * runs into words and gathers them into lines of pieces with their font and width. Draw then
 * aligns the lines and hands each piece to DrawPiece, which sets it glyph by glyph from the atlas,
 * or as one texture when the renderer is unbatched. Fonts, glyphs, run textures and fitted sizes
 * are cached in the object. Open starts SDL_ttf if needed, so it comes before the other calls.
 */
#include "platform/sdl/SdlText.h"

#include "platform/Log.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
// Indexed by FaceKind, so the order must match the enum: Body, BodyBold, BodyItalic, Display.
const char* const kFontFiles[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Oblique.ttf",
    "/usr/share/fonts/opentype/league-spartan/LeagueSpartan-Bold.otf",
};
constexpr size_t kRunCacheSize = 600;
// Texts at least this large (in the canvas's units) are titles.
constexpr int kTitleSize = 44;

// The next UTF-8 character of a string; a broken byte reads as itself.
uint32_t NextCodepoint(const std::string& s, size_t& i)
{
    const auto b = static_cast<unsigned char>(s[i]);
    // The lead byte tells how many continuation bytes follow and which of its own bits count. For
    // C3 A9 extra is 1, the lead gives 3, and (3 << 6) | 0x29 is 233, the code of é.
    int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    uint32_t cp = extra == 3 ? b & 0x07 : extra == 2 ? b & 0x0F : extra == 1 ? b & 0x1F : b;
    size_t j = i + 1;
    for (; extra > 0 && j < s.size(); --extra, ++j) {
        const auto c = static_cast<unsigned char>(s[j]);
        if ((c & 0xC0) != 0x80)
            break;
        cp = (cp << 6) | (c & 0x3F);
    }
    i = j;
    return cp;
}
}

SdlText::SdlText(SdlRenderer& r)
    : renderer(&r)
{
}

SdlText::SdlText() = default;

// The run textures belong to the renderer's SDL_Renderer, so this object must be destroyed before
// the SdlRenderer is.
SdlText::~SdlText()
{
    for (auto& [k, t] : runLru)
        if (t.texture)
            SDL_DestroyTexture(t.texture);
    for (auto& [k, f] : fonts)
        if (f)
            TTF_CloseFont(f);
}

bool SdlText::Open(std::string& error)
{
    if (!TTF_WasInit() && TTF_Init() != 0) {
        error = std::string("TTF_Init: ") + TTF_GetError();
        return false;
    }
    // Opens each face once at size 20, so a missing file shows up here and not in the middle of a
    // frame.
    for (int k = 0; k < 4; ++k)
        if (!Font(static_cast<FaceKind>(k), 20)) {
            error = std::string("cannot open font ") + kFontFiles[k];
            return false;
        }
    return true;
}

// A failed open is stored as null too, so it is logged once per face and size and not tried again.
// Callers have to check for null.
TTF_Font* SdlText::Font(FaceKind kind, int px)
{
    px = std::clamp(px, 6, 200);
    const auto key = std::make_pair(static_cast<int>(kind), px);
    if (auto it = fonts.find(key); it != fonts.end())
        return it->second;
    TTF_Font* f = TTF_OpenFont(kFontFiles[static_cast<int>(kind)], px);
    if (!f)
        Log::Error("SdlText: cannot open font {}: {}", kFontFiles[static_cast<int>(kind)], TTF_GetError());
    fonts[key] = f;
    return f;
}

// Needs at least one digit, and capitals other than X pass only in the last two places. "1,250K"
// is a number, "Lv 5" fails at the L, and "+-" has no digit.
bool SdlText::IsNumber(const std::string& run)
{
    bool digit = false;
    for (size_t i = 0; i < run.size(); ++i) {
        const char c = run[i];
        if (c >= '0' && c <= '9')
            digit = true;
        else if (!std::strchr(" +-.,:/%xX", c) && !(c >= 'A' && c <= 'Z' && i + 2 >= run.size()))
            return false; // a letter that is not a suffix (K, M, B, Aa...) makes it words
    }
    return digit;
}

// Display comes first, either asked for outright or, under Auto, for bold, large or numeric text.
// After that italic beats bold, since there is no face that is both.
SdlText::FaceKind SdlText::KindOf(const RichRun& run, const Style& style, int px) const
{
    (void)px;
    if (style.face == Text::Face::Display)
        return FaceKind::Display;
    if (style.face == Text::Face::Auto
        && (style.bold || run.bold || style.fontSize >= kTitleSize || (run.size >= kTitleSize)
            || IsNumber(run.text)))
        return FaceKind::Display;
    if (run.italic)
        return FaceKind::BodyItalic;
    return run.bold ? FaceKind::BodyBold : FaceKind::Body;
}

bool SdlText::Provides(TTF_Font* font, const std::string& text)
{
    for (size_t i = 0; i < text.size();) {
        const uint32_t cp = NextCodepoint(text, i);
        if (cp > 0x7f && !TTF_GlyphIsProvided32(font, cp))
            return false;
    }
    return true;
}

const SdlText::Glyph& SdlText::GlyphOf(TTF_Font* font, FaceKind kind, int px, uint32_t cp)
{
    const std::string key
        = std::to_string(static_cast<int>(kind)) + ":" + std::to_string(px) + ":" + std::to_string(cp);
    if (auto it = glyphs.find(key); it != glyphs.end())
        return it->second;
    Glyph g;
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    if (TTF_GlyphMetrics32(font, cp, &minx, &maxx, &miny, &maxy, &advance) == 0)
        g.advance = advance;
    // SDL_ttf draws a lone glyph from its leftmost ink, or from the pen when the ink starts
    // right of it.
    g.offsetX = std::min(0, minx);
    // For a space, or without a renderer, only the metrics are filled in; the spot stays as it was
    // made and no pixels are packed.
    if (cp != ' ' && renderer) {
        if (SDL_Surface* s = TTF_RenderGlyph32_Blended(font, cp, SDL_Color { 255, 255, 255, 255 })) {
            if (SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0)) {
                SpriteImage img(rgba->w, rgba->h);
                // Copied row by row because a surface's pitch may be wider than the w * 4 bytes of
                // its pixels.
                for (int y = 0; y < rgba->h; ++y)
                    std::memcpy(&img.at(0, y),
                        static_cast<const uint8_t*>(rgba->pixels) + static_cast<ptrdiff_t>(y) * rgba->pitch,
                        static_cast<size_t>(rgba->w) * 4);
                g.spot = renderer->Keep("glyph:" + key, img);
                SDL_FreeSurface(rgba);
            }
            SDL_FreeSurface(s);
        }
    }
    return glyphs[key] = g;
}

int SdlText::Width(TTF_Font* font, FaceKind kind, int px, const std::string& text)
{
    // Measured the way it will be drawn: SDL_ttf sizes the whole string when a run is one texture,
    // otherwise advances and kerning are summed as in DrawPiece. Without a renderer the sum is
    // used.
    if (renderer && !renderer->IsBatched()) {
        int w = 0, h = 0;
        TTF_SizeUTF8(font, text.c_str(), &w, &h);
        return w;
    }
    int w = 0;
    uint32_t prev = 0;
    for (size_t i = 0; i < text.size();) {
        const uint32_t cp = NextCodepoint(text, i);
        if (prev)
            w += TTF_GetFontKerningSizeGlyphs32(font, prev, cp);
        w += GlyphOf(font, kind, px, cp).advance;
        prev = cp;
    }
    return w;
}

// Text is rendered white, so one cached texture serves every colour through the tint. The font
// pointer in the key stands for face and size, which holds because fonts stay open until the
// destructor.
SDL_Texture* SdlText::RunTexture(TTF_Font* font, const std::string& text, int& w, int& h)
{
    const std::string key = std::to_string(reinterpret_cast<uintptr_t>(font)) + "|" + text;
    if (auto it = runIndex.find(key); it != runIndex.end()) {
        runLru.splice(runLru.begin(), runLru, it->second);
        w = it->second->second.w;
        h = it->second->second.h;
        return it->second->second.texture;
    }
    CachedRun out { nullptr, 0, 0 };
    if (SDL_Surface* s = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color { 255, 255, 255, 255 })) {
        out.texture = SDL_CreateTextureFromSurface(renderer->sdl(), s);
        out.w = s->w;
        out.h = s->h;
        SDL_FreeSurface(s);
    }
    // A run that failed to render is cached as well, with a null texture, and is not tried again
    // until it is evicted.
    runLru.emplace_front(key, out);
    runIndex[key] = runLru.begin();
    if (runLru.size() > kRunCacheSize) {
        auto& last = runLru.back();
        if (last.second.texture)
            SDL_DestroyTexture(last.second.texture);
        // The index entry goes first, because last.first lives in the node that pop_back frees.
        runIndex.erase(last.first);
        runLru.pop_back();
    }
    w = out.w;
    h = out.h;
    return out.texture;
}

void SdlText::DrawPiece(const Piece& p, float x, float top)
{
    if (!renderer)
        return;
    if (!renderer->IsBatched()) {
        int w = 0, h = 0;
        if (SDL_Texture* t = RunTexture(p.font, p.text, w, h))
            renderer->Texture(t, { x, top, static_cast<float>(w), static_cast<float>(h) }, p.color);
        return;
    }
    float pen = x;
    uint32_t prev = 0;
    for (size_t i = 0; i < p.text.size();) {
        const uint32_t cp = NextCodepoint(p.text, i);
        if (prev)
            pen += static_cast<float>(TTF_GetFontKerningSizeGlyphs32(p.font, prev, cp));
        const Glyph& g = GlyphOf(p.font, p.kind, p.px, cp);
        // Drawn at the spot's own size from a rounded pen and top, so texels match screen pixels
        // one to one and the glyph stays sharp.
        if (g.spot.valid())
            renderer->Quad(g.spot,
                { std::round(pen) + static_cast<float>(g.offsetX), std::round(top),
                    static_cast<float>(g.spot.w), static_cast<float>(g.spot.h) },
                p.color);
        pen += static_cast<float>(g.advance);
        prev = cp;
    }
}

SdlText::Fitted SdlText::Wrap(
    float boxWidth, const std::string& text, const Style& style, float scale, int basePx)
{
    Fitted f;
    f.extent.px = basePx;
    // The size tags scale with the text's own size.
    const float ratio
        = static_cast<float>(basePx) / std::max(1.f, static_cast<float>(style.fontSize) * scale);
    for (const RichLine& line : RichText::Parse(text, style.color, style.bold, style.rich)) {
        std::vector<Piece> out;
        int width = 0;
        auto close = [&] {
            f.extent.width = std::max(f.extent.width, static_cast<float>(width));
            f.lines.push_back(std::move(out));
            out.clear();
            width = 0;
        };
        for (const RichRun& run : line) {
            // With style size 28, scale 1 and a shrunk basePx of 21, ratio is 0.75, so a run
            // tagged 40 is set at 30 pixels.
            const int px = std::clamp(run.size > 0
                    ? static_cast<int>(std::lround(static_cast<float>(run.size) * scale * ratio))
                    : basePx,
                6, 200);
            FaceKind kind = KindOf(run, style, px);
            TTF_Font* font = Font(kind, px);
            // The display face has Latin letters only: a run in another script is drawn in
            // the body face's bold, which has them all.
            if (kind == FaceKind::Display && font && !Provides(font, run.text)) {
                kind = FaceKind::BodyBold;
                font = Font(kind, px);
            }
            if (!font)
                continue;
            size_t pos = 0;
            while (pos < run.text.size()) {
                const size_t sp = run.text.find(' ', pos);
                const std::string word
                    = run.text.substr(pos, sp == std::string::npos ? std::string::npos : sp - pos + 1);
                pos = sp == std::string::npos ? run.text.size() : sp + 1;
                const int ww = Width(font, kind, px, word);
                // The first word on a line is not pushed down, so a word wider than the box
                // overflows instead of leaving an empty line above it. The slack of 1 is the same
                // that Fit allows.
                if (width > 0 && static_cast<float>(width + ww) > boxWidth + 1)
                    close();
                // Neighbouring words of one font and colour become one piece, which means one
                // texture for the whole stretch when unbatched.
                if (!out.empty() && out.back().font == font && out.back().color == run.color) {
                    out.back().text += word;
                    out.back().width += ww;
                } else {
                    out.push_back({ word, run.color, font, kind, px, ww });
                }
                width += ww;
            }
        }
        // A trailing blank takes no room at the end of a line.
        if (!out.empty() && !out.back().text.empty() && out.back().text.back() == ' ')
            width -= Width(out.back().font, out.back().kind, out.back().px, " ");
        close();
    }
    // This font sets the least height of each line, and the whole height of a line without pieces.
    f.baseFont = Font(style.face == Text::Face::Display
                || (style.face == Text::Face::Auto && (style.bold || style.fontSize >= kTitleSize))
            ? FaceKind::Display
            : FaceKind::Body,
        basePx);
    if (!f.baseFont)
        return f;
    // Three lines with a skip of 33 and a height of 30 take 33 + 33 + 30 = 96 pixels.
    for (size_t l = 0; l < f.lines.size(); ++l) {
        int skip = TTF_FontLineSkip(f.baseFont), height = TTF_FontHeight(f.baseFont);
        for (const Piece& p : f.lines[l]) {
            skip = std::max(skip, TTF_FontLineSkip(p.font));
            height = std::max(height, TTF_FontHeight(p.font));
        }
        f.heights.push_back(skip);
        // The last line needs its glyphs' height, not the gap to a next one.
        f.extent.height += static_cast<float>(l + 1 < f.lines.size() ? skip : height);
    }
    return f;
}

SdlText::Fitted SdlText::Fit(
    float boxWidth, float boxHeight, const std::string& text, const Style& style, float scale)
{
    const int basePx
        = std::clamp(static_cast<int>(std::lround(static_cast<float>(style.fontSize) * scale)), 6, 200);
    const float minSize = style.minFontSize > 0 ? static_cast<float>(style.minFontSize)
                                                : static_cast<float>(style.fontSize) * MinShare;
    // Size 28 at scale 1 with no minimum of its own gives basePx 28 and minSize 19.6, so minPx is
    // 20. The upper limit of basePx keeps a minimum larger than the size itself from raising it.
    const int minPx = std::clamp(static_cast<int>(std::lround(minSize * scale)), 6, basePx);
    auto fits
        = [&](const Fitted& f) { return f.extent.width <= boxWidth + 1 && f.extent.height <= boxHeight + 1; };
    const std::string key = text + '\x1f' + std::to_string(style.fontSize) + ':'
        + std::to_string(style.minFontSize) + ':' + std::to_string(static_cast<int>(style.face)) + ':'
        + std::to_string(style.bold) + ':' + std::to_string(std::lround(boxWidth)) + 'x'
        + std::to_string(std::lround(boxHeight)) + '@' + std::to_string(basePx);
    // A size found before needs a single Wrap. Whether it fits is worked out again because key
    // holds the box rounded to whole units.
    if (auto it = fittedPx.find(key); it != fittedPx.end()) {
        Fitted f = Wrap(boxWidth, text, style, scale, it->second);
        f.extent.fits = fits(f);
        return f;
    }
    Fitted f = Wrap(boxWidth, text, style, scale, basePx);
    // Goes down one pixel at a time, since a smaller size also moves the line breaks and each size
    // has to be wrapped to know its extent. If minPx does not fit either, its layout is returned
    // with fits false.
    for (int px = basePx - 1; !fits(f) && px >= minPx; --px)
        f = Wrap(boxWidth, text, style, scale, px);
    f.extent.fits = fits(f);
    // Texts that keep changing, such as counters, would grow the map without end, so it is emptied
    // once it passes 4096 entries.
    if (fittedPx.size() > 4096)
        fittedPx.clear();
    fittedPx[key] = f.extent.px;
    return f;
}

SdlText::Extent SdlText::Measure(
    float boxWidth, float boxHeight, const std::string& text, const Style& style, float scale)
{
    if (text.empty())
        return {};
    return Fit(boxWidth, boxHeight, text, style, scale).extent;
}

void SdlText::Draw(const SDL_FRect& box, const std::string& text, const Style& style, float scale)
{
    if (text.empty() || style.color.a <= 0)
        return;
    Fitted f = Fit(box.w, box.h, text, style, scale);
    if (!f.baseFont)
        return;
    float totalH = 0;
    for (int h : f.heights)
        totalH += static_cast<float>(h);
    // The anchor's number splits into column and row: 5 gives column 2 and row 1, so right aligned
    // and vertically centred.
    const int a = static_cast<int>(style.align);
    const int col = a % 3, row = a / 3;
    float y = row == 0 ? box.y : (row == 1 ? box.y + (box.h - totalH) / 2 : box.y + box.h - totalH);
    for (size_t l = 0; l < f.lines.size(); ++l) {
        int lw = 0;
        for (const Piece& p : f.lines[l])
            lw += p.width;
        float x = col == 0 ? box.x
                           : (col == 1 ? box.x + (box.w - static_cast<float>(lw)) / 2
                                       : box.x + box.w - static_cast<float>(lw));
        // The largest ascent places the line's baseline: in a line with ascent 26, a piece whose
        // font has ascent 20 starts 6 pixels lower.
        int ascent = TTF_FontAscent(f.baseFont);
        for (const Piece& p : f.lines[l])
            ascent = std::max(ascent, TTF_FontAscent(p.font));
        for (const Piece& p : f.lines[l]) {
            // Align each piece's baseline with the line's.
            const float top = y + static_cast<float>(ascent - TTF_FontAscent(p.font));
            DrawPiece(p, x, top);
            x += static_cast<float>(p.width);
        }
        y += static_cast<float>(f.heights[l]);
    }
}
