#pragma once

#include "platform/SpriteLibrary.h"

#include <vector>

// Packs pictures into a few large pages, so that a backend draws a whole frame from a handful of
// textures. Pages come in two kinds: pixel art, scaled without smoothing, and smooth pictures
// (icons, text, panel frames). Each picture keeps a one-pixel rim copied from its edge, so that
// smoothing at its border never samples a neighbour.
class SpriteAtlas {
public:
    struct Spot {
        int page { -1 };
        // The picture's own pixels inside the page (the rim lies around them).
        int x { 0 }, y { 0 }, w { 0 }, h { 0 };
        bool valid() const { return page >= 0; }
    };
    struct Area {
        int x, y, w, h;
    };
    struct Page {
        SpriteImage pixels;
        bool smooth { false };
        // Changed areas the backend has not copied yet.
        std::vector<Area> dirty;
    };

    explicit SpriteAtlas(int pageSize = 2048)
        : size(pageSize)
    {
    }
    // Places a picture and returns where it went; a picture larger than a page gets no spot.
    Spot Add(const SpriteImage& image, bool smooth);
    int PageCount() const { return static_cast<int>(pages.size()); }
    int PageSize() const { return size; }
    const Page& GetPage(int index) const { return pages[static_cast<size_t>(index)].page; }
    std::vector<Area> TakeDirty(int index);

private:
    struct Shelf {
        int y, height, used;
    };
    struct PageState {
        Page page;
        std::vector<Shelf> shelves;
        int nextY { 0 };
    };
    bool Place(PageState& p, int w, int h, int& x, int& y);
    void Copy(PageState& p, const SpriteImage& image, int x, int y);

    int size;
    std::vector<PageState> pages;
};
