#include "platform/SpriteAtlas.h"

#include <gtest/gtest.h>

namespace {
SpriteImage Solid(int w, int h, uint8_t shade)
{
    return SpriteImage(w, h, SpriteImage::Rgba(shade, shade, shade));
}

bool Overlap(const SpriteAtlas::Spot& a, const SpriteAtlas::Spot& b)
{
    // Each spot keeps a one-pixel rim, which must not overlap another picture either.
    return a.page == b.page && a.x - 1 < b.x + b.w + 1 && b.x - 1 < a.x + a.w + 1 && a.y - 1 < b.y + b.h + 1
        && b.y - 1 < a.y + a.h + 1;
}

TEST(SpriteAtlas, PacksPicturesApartWithTheirPixels)
{
    SpriteAtlas atlas(64);
    const struct {
        int w, h;
    } sizes[] = { { 10, 10 }, { 20, 8 }, { 8, 9 }, { 30, 30 }, { 5, 5 }, { 62, 4 }, { 16, 16 } };
    std::vector<SpriteAtlas::Spot> spots;
    for (size_t i = 0; i < std::size(sizes); ++i) {
        spots.push_back(atlas.Add(Solid(sizes[i].w, sizes[i].h, static_cast<uint8_t>(10 + i)), false));
        ASSERT_TRUE(spots.back().valid()) << i;
    }
    for (size_t i = 0; i < spots.size(); ++i) {
        const auto& s = spots[i];
        EXPECT_EQ(s.w, sizes[i].w);
        const SpriteImage& page = atlas.GetPage(s.page).pixels;
        // The picture and its rim (copied from its edge) are in place.
        EXPECT_EQ(page.get(s.x, s.y) & 0xff, 10 + i);
        EXPECT_EQ(page.get(s.x - 1, s.y + s.h) & 0xff, 10 + i);
        EXPECT_EQ(page.get(s.x + s.w, s.y - 1) & 0xff, 10 + i);
        for (size_t j = i + 1; j < spots.size(); ++j)
            EXPECT_FALSE(Overlap(s, spots[j])) << i << " and " << j;
    }
}

TEST(SpriteAtlas, PageKindsAndLimits)
{
    SpriteAtlas atlas(32);
    const auto pixel = atlas.Add(Solid(8, 8, 1), false);
    const auto smooth = atlas.Add(Solid(8, 8, 2), true);
    EXPECT_NE(pixel.page, smooth.page);
    EXPECT_FALSE(atlas.GetPage(pixel.page).smooth);
    EXPECT_TRUE(atlas.GetPage(smooth.page).smooth);
    // Larger than a page (with its rim): no spot. Empty: no spot.
    EXPECT_FALSE(atlas.Add(Solid(31, 4, 3), false).valid());
    EXPECT_FALSE(atlas.Add(SpriteImage(), false).valid());
    // A full page opens another of the same kind.
    const int before = atlas.PageCount();
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(atlas.Add(Solid(28, 12, 4), false).valid());
    EXPECT_GT(atlas.PageCount(), before);
    // The backend takes each changed area once.
    EXPECT_FALSE(atlas.TakeDirty(pixel.page).empty());
    EXPECT_TRUE(atlas.TakeDirty(pixel.page).empty());
}
}
