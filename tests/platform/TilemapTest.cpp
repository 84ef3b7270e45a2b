/*
 * Checks a grid of cells that hold indices into a list of pictures: which cells and indices it
 * takes, where cells lie, and which of them a view reaches. Each test starts from the grid SetUp
 * builds, 4 by 3 cells of size 2 starting at (10, 20), with a list of two pictures, and the
 * expected numbers rest on those values. The list is swapped and the grid resized only after the
 * checks that need the first ones.
 */
#include "EngineTest.h"

#include "platform/GameObject.h"
#include "platform/Tilemap.h"

#include <gtest/gtest.h>

namespace {

class TilemapTest : public EngineTest {
protected:
    Tilemap* map { nullptr };

    void SetUp() override
    {
        EngineTest::SetUp();
        GameObject* o = GameObject::Create("Floor");
        o->transform().SetPosition(Vector3 { 10, 20, 1 });
        map = o->AddComponent<Tilemap>();
        map->palette = std::make_shared<const std::vector<Sprite>>(
            std::vector<Sprite> { Sprite { "a" }, Sprite { "b" } });
        map->cellSize = 2;
        map->Resize(4, 3);
    }
};

TEST_F(TilemapTest, CellsHoldPaletteIndicesInsideTheGridOnly)
{
    EXPECT_EQ(map->CountTiles(), 0) << "a new grid is empty";
    struct Case {
        const char* name;
        int x, y, index;
        bool taken;
    };
    const Case cases[] = {
        { "lower left", 0, 0, 0, true },
        { "upper right", 3, 2, 1, true },
        { "left of the grid", -1, 0, 0, false },
        { "right of the grid", 4, 0, 0, false },
        { "above the grid", 0, 3, 0, false },
        { "below the grid", 0, -1, 0, false },
        { "an index the palette lacks", 1, 1, 2, false },
        { "a negative index", 1, 1, -1, false },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(map->SetTile(c.x, c.y, c.index), c.taken) << c.name;
        EXPECT_EQ(map->GetTile(c.x, c.y), c.taken ? c.index : -1) << c.name;
    }
    EXPECT_EQ(map->CountTiles(), 2);
    ASSERT_NE(map->TileSprite(3, 2), nullptr);
    EXPECT_EQ(map->TileSprite(3, 2)->name, "b");
    EXPECT_EQ(map->TileSprite(1, 1), nullptr);
    // The object's position is the centre of cell (0, 0), so cell (3, 2) lies at 10 + 3 * 2 = 16
    // and 20 + 2 * 2 = 24.
    EXPECT_EQ(map->CellCentre(3, 2), Vector2(16, 24));

    // A shorter palette since: the cell shows nothing rather than a picture out of the list.
    map->palette = std::make_shared<const std::vector<Sprite>>(std::vector<Sprite> { Sprite { "a" } });
    EXPECT_EQ(map->TileSprite(3, 2), nullptr);

    map->Resize(2, 2);
    EXPECT_EQ(map->CountTiles(), 0) << "resizing empties the grid";
    // A negative width counts as 0, so even cell (0, 0) is refused afterwards.
    map->Resize(-3, 5);
    EXPECT_EQ(map->width(), 0);
    EXPECT_FALSE(map->SetTile(0, 0, 0));
}

TEST_F(TilemapTest, CellsInAViewAreTheOnesItReaches)
{
    // Cells' centres are at x 10, 12, 14, 16 and y 20, 22, 24; pictures reach 0.5 around them.
    struct Case {
        const char* name;
        Rect view;
        bool any;
        int x0, y0, x1, y1;
    };
    const Case cases[] = {
        { "the whole grid and more", { 0, 0, 100, 100 }, true, 0, 0, 4, 3 },
        { "one cell", { 11.8f, 21.8f, 0.4f, 0.4f }, true, 1, 1, 2, 2 },
        { "the gap between two cells' pictures", { 10.6f, 20, 0.8f, 0.2f }, false, 0, 0, 0, 0 },
        { "left of the grid", { -50, 20, 40, 5 }, false, 0, 0, 0, 0 },
        { "a huge view", { -1e30f, -1e30f, 2e30f, 2e30f }, true, 0, 0, 4, 3 },
    };
    for (const Case& c : cases) {
        // No case expects -9, so an output left unwritten shows up. The upper ends lie one past
        // the last cell: the view from 11.8 to 12.2 gives 1 to 2, which is column 1 alone.
        int x0 = -9, y0 = -9, x1 = -9, y1 = -9;
        ASSERT_EQ(map->CellsIn(c.view, x0, y0, x1, y1), c.any) << c.name;
        if (c.any) {
            EXPECT_EQ(x0, c.x0) << c.name;
            EXPECT_EQ(y0, c.y0) << c.name;
            EXPECT_EQ(x1, c.x1) << c.name;
            EXPECT_EQ(y1, c.y1) << c.name;
        }
    }
}

}
