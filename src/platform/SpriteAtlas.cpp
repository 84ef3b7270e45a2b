/*
 * Packs rimmed pictures onto pages in rows and remembers which parts changed. Add reserves a
 * rectangle through Place, has Copy write the pixels into it, and Copy queues the same rectangle
 * for TakeDirty to hand to a backend. Space is given out and not taken back, so a spot keeps its
 * place for the atlas's life.
 */
#include "platform/SpriteAtlas.h"

#include <algorithm>

namespace {
constexpr int kRim = 1;
}

bool SpriteAtlas::Place(PageState& p, int w, int h, int& x, int& y)
{
    // A shelf is a row of pictures of about one height; a picture goes on the first shelf that
    // has room and is not much taller than it, so little of the page is lost above short ones.
    for (Shelf& s : p.shelves) {
        // The height test accepts pictures of at least three quarters of the shelf, rim included:
        // a shelf of 20 takes heights 15 to 20, while 14 (56 against 60) looks further.
        if (h <= s.height && h * 4 >= s.height * 3 && s.used + w <= size) {
            x = s.used;
            y = s.y;
            s.used += w;
            return true;
        }
    }
    if (p.nextY + h > size || w > size)
        return false;
    p.shelves.push_back({ p.nextY, h, w });
    x = 0;
    y = p.nextY;
    p.nextY += h;
    return true;
}

void SpriteAtlas::Copy(PageState& p, const SpriteImage& image, int x, int y)
{
    SpriteImage& dst = p.page.pixels;
    const int w = image.width, h = image.height;
    for (int j = -kRim; j < h + kRim; ++j)
        for (int i = -kRim; i < w + kRim; ++i) {
            // Clamping the source position repeats the nearest edge pixel into the rim. It needs a
            // side of at least 1, which is why Add turns empty pictures away first.
            const int sx = std::clamp(i, 0, w - 1), sy = std::clamp(j, 0, h - 1);
            dst.at(x + i, y + j) = image.get(sx, sy);
        }
    p.page.dirty.push_back({ x - kRim, y - kRim, w + 2 * kRim, h + 2 * kRim });
}

SpriteAtlas::Spot SpriteAtlas::Add(const SpriteImage& image, bool smooth)
{
    Spot spot;
    if (image.empty())
        return spot;
    const int w = image.width + 2 * kRim, h = image.height + 2 * kRim;
    if (w > size || h > size)
        return spot;
    int x = 0, y = 0;
    for (size_t i = 0; i < pages.size(); ++i) {
        PageState& p = pages[i];
        if (p.page.smooth == smooth && Place(p, w, h, x, y)) {
            Copy(p, image, x + kRim, y + kRim);
            return { static_cast<int>(i), x + kRim, y + kRim, image.width, image.height };
        }
    }
    pages.emplace_back();
    PageState& p = pages.back();
    p.page.pixels = SpriteImage(size, size);
    p.page.smooth = smooth;
    // This finds room without a check: the page is new, and w and h were compared with its size
    // above.
    Place(p, w, h, x, y);
    Copy(p, image, x + kRim, y + kRim);
    return { static_cast<int>(pages.size() - 1), x + kRim, y + kRim, image.width, image.height };
}

std::vector<SpriteAtlas::Area> SpriteAtlas::TakeDirty(int index)
{
    // The swap leaves the page's list empty, so each area is handed out once.
    std::vector<Area> out;
    out.swap(pages[static_cast<size_t>(index)].page.dirty);
    return out;
}
