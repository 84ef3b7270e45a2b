// The grid bag: placement, stacking and limits, using units, the saved record, sorting, the
// corrupt record and dragging.
#include "ItemsFixture.h"

#include "items/InventoryCells.h"
#include "items/InventoryComponent.h"
#include "items/InventoryDrop.h"

#include "platform/Physics2D.h"
#include "platform/Prefabs.h"
#include "platform/Rendering.h"
#include "platform/UI.h"

#include <nlohmann/json.hpp>

namespace {
// Registers a prefab whose root carries an item of the given shape and stack limit. The lambda
// copies its values because it can run after this call has returned. A bag that is already built
// does not know the new item until its list is loaded again or the bag is rebuilt.
void RegisterShape(const std::string& id, InventoryEnum shape, int limit = 99)
{
    Prefabs::Register("Prefab/" + id, [id, shape, limit](GameObject& root) {
        auto* t = root.AddComponent<InventoryComponent>();
        t->item = id;
        t->size = shape;
        t->limit = limit;
        root.AddComponent<CircleCollider2D>()->isTrigger = true;
    });
}

// Counts the units of a key that lie in the world, where each unit is an object of its own.
// Components with a template path are prefab templates and not dropped units, so they are left
// out.
int CountWorldCopies(const std::string& key)
{
    int n = 0;
    for (auto* c : GameObject::FindObjectsOfType<InventoryComponent>())
        n += c->templatePath().empty() && c->item == key;
    return n;
}
}

class InventoryBag : public ItemsFixture {
protected:
    // The shapes are registered before Build, because the bag takes its list of known items there.
    // Units that are dropped or find no room appear at the drop point.
    void SetUp() override
    {
        ItemsFixture::SetUp();
        RegisterShape("T1x1", InventoryEnum::size1x1);
        RegisterShape("T2x3", InventoryEnum::size2x3);
        RegisterShape("T3x2", InventoryEnum::size3x2);
        RegisterShape("T1x3", InventoryEnum::size1x3);
        RegisterShape("T3x1", InventoryEnum::size3x1);
        RegisterShape("T2x2", InventoryEnum::size2x2);
        Build();
        GameObject::Create("DropPoint")->AddComponent<InventoryDrop>()->transform().SetPosition(Vector3 { 5, 5, 0 });
    }

    // (column, row) of every cell an icon holds.
    std::vector<std::pair<int, int>> CellsOf(const std::string& key)
    {
        // The cells come in shape order, along each row and then down, so the first is the
        // top-left one. A key without an icon gives an empty list.
        std::vector<std::pair<int, int>> out;
        if (InventoryIcon* i = Bag().IconOf(key))
            for (InventoryCells* c : i->cells)
                out.emplace_back(c->column, c->row);
        return out;
    }

    int LockedCells()
    {
        int n = 0;
        // isLocked adds 1 for each held cell. Comparing the total with the sizes of the icons
        // shows cells that were left locked or freed by mistake.
        for (InventoryCells* c : Bag().grid.cells)
            n += c->isLocked;
        return n;
    }
};

TEST_F(InventoryBag, FirstFitPlacementInASevenByFiveBag)
{
    Inventory::AddItem("T2x3", 1);
    Inventory::AddItem("T3x2", 1);
    using P = std::vector<std::pair<int, int>>;
    // Shapes are named columns by rows, so 2x3 is two wide and three tall. The search goes along a
    // row before it moves down, which puts the 3x2 at (2, 0), right beside the first icon.
    EXPECT_EQ(CellsOf("T2x3"), (P { { 0, 0 }, { 1, 0 }, { 0, 1 }, { 1, 1 }, { 0, 2 }, { 1, 2 } }));
    EXPECT_EQ(CellsOf("T3x2"), (P { { 2, 0 }, { 3, 0 }, { 4, 0 }, { 2, 1 }, { 3, 1 }, { 4, 1 } }));
    for (auto [c, r] : CellsOf("T3x2"))
        EXPECT_EQ(Bag().grid.At(c, r)->item, "T3x2");
    // An icon stands at the midpoint of its first and last cells.
    const Vector2 from = Bag().grid.CellPosition(2, 0);
    const Vector2 to = Bag().grid.CellPosition(4, 1);
    const Vector2 at = Bag().IconOf("T3x2")->rectTransform->anchoredPosition;
    EXPECT_EQ(at.x, (from.x + to.x) / 2);
    EXPECT_EQ(at.y, (from.y + to.y) / 2);
}

TEST_F(InventoryBag, TallAndWideShapesNeverStartWhereTheyCannotFit)
{
    InventoryGrid grid;
    grid.width = 7;
    grid.height = 5;
    GameObject* area = GameObject::Create("Area");
    grid.Build(area, true);
    // Fill everything but the last two rows: a 1x3 has nowhere to start.
    for (InventoryCells* c : grid.cells)
        if (c->row < 3)
            c->Occupy("x");
    // Rows 3 and 4 are free, one too few for a shape three rows tall, while a 1x2 can still start
    // at row 3.
    EXPECT_TRUE(grid.Search(InventoryEnum::size1x3).empty());
    EXPECT_EQ(grid.Search(InventoryEnum::size1x2).front()->row, 3);
    // Free only the last two columns: a 3x1 has nowhere to start.
    for (InventoryCells* c : grid.cells) {
        // Free is needed because the first half left rows 0 to 2 occupied. Columns 5 and 6 are
        // then open, too narrow for a 3x1 but enough for a 2x1.
        if (c->column >= 5)
            c->Free();
        else
            c->Occupy("x");
    }
    EXPECT_TRUE(grid.Search(InventoryEnum::size3x1).empty());
    EXPECT_EQ(grid.Search(InventoryEnum::size2x1).front()->column, 5);
}

TEST_F(InventoryBag, StacksUpToTheLimitAndDropsWhatIsOver)
{
    Inventory::AddItem("T1x1", 95);
    // 95 + 5 is 100, over the limit of 99. The request is refused whole and not topped up with 4,
    // so all 5 units land in the world. The later 4 reach the limit exactly and are accepted.
    Inventory::AddItem("T1x1", 5);
    EXPECT_EQ(Inventory::CountItem("T1x1"), 95);
    EXPECT_EQ(CountWorldCopies("T1x1"), 5);
    EXPECT_TRUE(Log::Contains("--> item: [ T1x1 ] count: [ 5 ] | Предмет(ы) добавить невозможно! Превышен лимит для данного типа."));
    Inventory::AddItem("T1x1", 4);
    EXPECT_EQ(Inventory::CountItem("T1x1"), 99);
    EXPECT_EQ(Inventory::pIcon.size(), 1u);
}

TEST_F(InventoryBag, AFullBagDropsTheUnitsAndSaysSo)
{
    for (int i = 0; i < 5; ++i)
        RegisterShape("Wide" + std::to_string(i), InventoryEnum::size3x2);
    // These shapes were registered after Build, so the bag's list is loaded again; without that,
    // AddItem would refuse the keys as unknown.
    Bag().items = InventoryComponent::LoadAll("Prefab");
    for (int i = 0; i < 5; ++i)
        Inventory::AddItem("Wide" + std::to_string(i), 2);
    // Four 3x2 icons fit in 7x5 (two per band of two rows); the fifth does not.
    EXPECT_EQ(Inventory::pIcon.size(), 4u);
    EXPECT_EQ(CountWorldCopies("Wide4"), 2);
    EXPECT_TRUE(Log::Contains("--> item: [ Wide4 ] count: [ 2 ] | Предмет(ы) добавить невозможно! В инвентаре нет места!"));
}

TEST_F(InventoryBag, RefusesUnknownKeysAndIgnoresEmptyRequests)
{
    Inventory::AddItem("Nothing", 1);
    EXPECT_TRUE(Log::Contains("--> item: [ Nothing ] | Предмет(ы) добавить невозможно! Запрашиваемого предмета не существует!"));
    Inventory::AddItem("T1x1", 0);
    Inventory::AddItem("", 3);
    EXPECT_TRUE(Inventory::pIcon.empty());
    // T1x1 is a known item, but the bag holds none, and UseItem reports that in the same words as
    // a key that does not exist.
    Inventory::UseItem("T1x1", 1);
    EXPECT_TRUE(Log::Contains("--> item: [ T1x1 ] | Предмет(ы) использовать невозможно! Запрашиваемого предмета не существует!"));
    EXPECT_EQ(Inventory::CountItem("Absent"), 0);
}

TEST_F(InventoryBag, UsingUnitsRemovesTheIconWhenNoneAreLeft)
{
    struct Case {
        int have;
        int use;
        int left;
    };
    // Using more than there is stops at zero: 2 - 3 leaves 0, not -1. The 2x2 icon holds its 4
    // cells while one unit is left and none after that.
    for (Case c : { Case { 2, 3, 0 }, Case { 1, 1, 0 }, Case { 1, 5, 0 }, Case { 5, 2, 3 }, Case { 4, 4, 0 } }) {
        Inventory::AddItem("T2x2", c.have);
        Inventory::UseItem("T2x2", c.use);
        EXPECT_EQ(Inventory::CountItem("T2x2"), c.left) << c.have << " - " << c.use;
        EXPECT_EQ(LockedCells(), c.left > 0 ? 4 : 0);
        // Empties the bag for the next case. Only 5 - 2 leaves units to remove; in the other cases
        // the icon is already gone.
        Inventory::UseItem("T2x2", 99);
    }
    EXPECT_TRUE(Inventory::pIcon.empty());
}

TEST_F(InventoryBag, SavesOnePotionAsTheRecordSays)
{
    Inventory::AddItem("HealthPotion", 3);
    Inventory::SaveInternal();
    // ordered_json keeps the members in the order they were written. The plain json type sorts
    // them by name and would hide a change of order.
    const auto record = nlohmann::ordered_json::parse(GameGPS::GetString("Inventory"));
    std::vector<std::string> members;
    for (auto it = record.begin(); it != record.end(); ++it)
        members.push_back(it.key());
    EXPECT_EQ(members, (std::vector<std::string> { "items", "Field", "Money" }));
    ASSERT_EQ(record["items"].size(), 1u);
    const auto& item = record["items"][0];
    std::vector<std::string> itemMembers;
    for (auto it = item.begin(); it != item.end(); ++it)
        itemMembers.push_back(it.key());
    EXPECT_EQ(itemMembers, (std::vector<std::string> { "Item", "Size", "Counter", "Position" }));
    EXPECT_EQ(item["Item"], "HealthPotion");
    EXPECT_EQ(item["Size"], 0);
    EXPECT_EQ(item["Counter"], 3);
    // Field has one entry per cell, 7 x 5 = 35, row by row. The potion covers one cell, so only
    // entry 0 names it, and its 3 units show in Counter alone.
    ASSERT_EQ(record["Field"].size(), 35u);
    EXPECT_EQ(record["Field"][0], "HealthPotion");
    for (size_t i = 1; i < 35; ++i)
        EXPECT_EQ(record["Field"][i], "");
    EXPECT_EQ(record["Money"], "10000");
}

TEST_F(InventoryBag, ARestartRestoresIconsCellsAndMoney)
{
    Inventory::AddItem("T2x3", 2);
    Inventory::AddItem("HealthPotion", 7);
    Inventory::AdjustMoney(-300);
    Inventory::SaveInternal();
    const std::string record = GameGPS::GetString("Inventory");
    // Destroying the bag and building it again plays a restart, which the saved keys outlive. The
    // tick between the two lets the old bag go first.
    Destroy(Bag().gameObject()->parent());
    Tick(1);
    Build();
    EXPECT_EQ(Inventory::CountItem("T2x3"), 2);
    EXPECT_EQ(Inventory::CountItem("HealthPotion"), 7);
    EXPECT_EQ(Inventory::Money, 9700);
    EXPECT_EQ(CellsOf("T2x3").size(), 6u);
    EXPECT_EQ(LockedCells(), 7);
    // Saving once more has to give the same text, so loading may neither lose nor reorder anything
    // the record holds.
    Inventory::SaveInternal();
    EXPECT_EQ(GameGPS::GetString("Inventory"), record);
}

TEST_F(InventoryBag, AnUnreadableRecordIsKeptAsideAndTheBagStartsEmpty)
{
    // Size 42 is no shape value. One bad member rejects the whole record: no icon is made, the
    // money is the default 10000, and the raw text is kept under another key.
    const std::string broken = R"({"items":[{"Item":"T1x1","Size":42,"Counter":1}]})";
    GameGPS::SetString("Inventory", broken);
    Destroy(Bag().gameObject()->parent());
    Tick(1);
    Build();
    EXPECT_TRUE(Inventory::pIcon.empty());
    EXPECT_EQ(GameGPS::GetString("InventoryCorrupt"), broken);
    EXPECT_TRUE(Log::Contains("the saved bag does not read (items[0].Size is not a shape value)"));
    EXPECT_EQ(Inventory::Money, 10000);
}

TEST_F(InventoryBag, ASecondUnreadableRecordGetsANumberedCopyOfItsOwn)
{
    // The third record repeats the first, not the one just before it, so a comparison with the
    // latest copy alone would not recognise it. The second becomes InventoryCorrupt1 and the third
    // adds no key.
    const std::string records[] = { R"({"items":[{"Item":"T1x1","Size":42,"Counter":1}]})",
        R"({"items":[{"Item":"T1x1","Size":1,"Counter":0}]})",
        R"({"items":[{"Item":"T1x1","Size":42,"Counter":1}]})" };
    for (const auto& broken : records) {
        GameGPS::SetString("Inventory", broken);
        Destroy(Bag().gameObject()->parent());
        Tick(1);
        Build();
    }
    EXPECT_EQ(GameGPS::GetString("InventoryCorrupt"), records[0]);
    EXPECT_EQ(GameGPS::GetString("InventoryCorrupt1"), records[1]) << "the earlier copy is never replaced";
    EXPECT_FALSE(GameGPS::HasKey("InventoryCorrupt2")) << "the same record seen again is already kept";
    EXPECT_TRUE(Log::Contains("kept as \"InventoryCorrupt1\""));
}

TEST_F(InventoryBag, OpeningRepacksInFirstAddedOrder)
{
    Inventory::AddItem("T1x1", 1);
    Inventory::AddItem("T2x2", 1);
    Inventory::AddItem("T1x3", 1);
    // The player drags the first icon to the far corner.
    Bag().Show(false);
    InventoryIcon* first = Bag().IconOf("T1x1");
    Bag().BeginDragAt(first, EventSystem::ScreenCenter(first->gameObject()));
    InventoryCells* corner = Bag().grid.At(6, 4);
    Bag().EndDrag(first, EventSystem::ScreenCenter(corner->gameObject()));
    using P = std::vector<std::pair<int, int>>;
    EXPECT_EQ(CellsOf("T1x1"), (P { { 6, 4 } }));
    // After Hide the icons are packed in the order they were added, wherever they were dragged:
    // the 1x1 at column 0, the 2x2 at columns 1 and 2, the 1x3 at column 3.
    Bag().Hide();
    EXPECT_EQ(CellsOf("T1x1"), (P { { 0, 0 } }));
    EXPECT_EQ(CellsOf("T2x2").front(), (std::pair { 1, 0 }));
    EXPECT_EQ(CellsOf("T1x3").front(), (std::pair { 3, 0 }));
}

TEST_F(InventoryBag, ASortWithoutRoomLosesNothing)
{
    // A full bag laid out by hand: two small icons in the bottom-right corner, seven tall ones
    // over rows 0-2 and three squares below. Packed again in the order they were added, the
    // small icons take the top-left corner and the third square finds no place; its old cells
    // are taken by then, so its units go to the drop point.
    InventoryDataState state;
    state.Field.assign(35, "");
    state.Money = "10000";
    // Adds one icon to the record with its top-left cell at (c0, r0). Its key goes into Field at
    // row * 7 + column, so (6, 4) is entry 34, and its position is the midpoint of its cells,
    // where the bag itself would place it.
    auto put = [&](const std::string& key, InventoryEnum shape, int counter, int c0, int r0) {
        std::vector<InventoryCells*> cells;
        for (auto [dc, dr] : InventoryShape::Of(shape).cells) {
            cells.push_back(Bag().grid.At(c0 + dc, r0 + dr));
            state.Field[static_cast<size_t>((r0 + dr) * 7 + c0 + dc)] = key;
        }
        const Vector2 p = InventoryGrid::Midpoint(cells);
        state.items.push_back({ key, static_cast<int>(shape), counter, { p.x, p.y } });
    };
    for (int i = 0; i < 2; ++i)
        RegisterShape("Small" + std::to_string(i), InventoryEnum::size1x1);
    for (int i = 0; i < 7; ++i)
        RegisterShape("Tall" + std::to_string(i), InventoryEnum::size1x3);
    for (int i = 0; i < 3; ++i)
        RegisterShape("Square" + std::to_string(i), InventoryEnum::size2x2);
    // AddItem would place these at the top left, so the layout has to come from a saved record.
    // The order of the put calls is the order in which Sort packs the icons.
    put("Small0", InventoryEnum::size1x1, 1, 6, 3);
    put("Small1", InventoryEnum::size1x1, 1, 6, 4);
    for (int i = 0; i < 7; ++i)
        put("Tall" + std::to_string(i), InventoryEnum::size1x3, 1, i, 0);
    for (int i = 0; i < 3; ++i)
        put("Square" + std::to_string(i), InventoryEnum::size2x2, i == 2 ? 3 : 1, 2 * i, 3);
    GameGPS::SetString("Inventory", state.ToJson());
    Destroy(Bag().gameObject()->parent());
    Tick(1);
    Build();
    ASSERT_EQ(Inventory::pIcon.size(), 12u);
    // 2 x 1 + 7 x 3 + 3 x 4 = 35, so no cell is free.
    EXPECT_EQ(LockedCells(), 35);

    // The small icons take (0, 0) and (1, 0). Five tall ones fill columns 2 to 6 from row 0, and
    // the other two go to columns 0 and 1 from row 1. Two squares fit in columns 2 to 5 on rows 3
    // and 4. The four cells left, (6, 3), (6, 4), (0, 4) and (1, 4), make no square.
    Bag().Sort();
    EXPECT_EQ(Inventory::CountItem("Square2"), 0);
    EXPECT_EQ(CountWorldCopies("Square2"), 3);
    EXPECT_EQ(Inventory::pIcon.size(), 11u);
    int units = 0;
    for (InventoryIcon* i : Inventory::pIcon)
        units += i->counter;
    EXPECT_EQ(units, 11);
    // 2 small cells, 21 tall ones and 8 for two squares. The third square must leave no locked
    // cell behind.
    EXPECT_EQ(LockedCells(), 31);
    EXPECT_TRUE(Log::Contains("no room for Square2 x3 when sorting"));
}

TEST_F(InventoryBag, DraggingMovesAnIconAndAnOverlapPutsItBack)
{
    Inventory::AddItem("T1x1", 1);
    Inventory::AddItem("T2x2", 1);
    Bag().Show(false);
    InventoryIcon* small = Bag().IconOf("T1x1");
    // Onto a cell the square holds: back where it was.
    Bag().BeginDragAt(small, EventSystem::ScreenCenter(small->gameObject()));
    // The square covers (1, 0) to (2, 1), so (1, 1) is taken. The refused icon has to get its own
    // cell back with its key in it.
    Bag().EndDrag(small, EventSystem::ScreenCenter(Bag().grid.At(1, 1)->gameObject()));
    using P = std::vector<std::pair<int, int>>;
    EXPECT_EQ(CellsOf("T1x1"), (P { { 0, 0 } }));
    EXPECT_EQ(Bag().grid.At(0, 0)->item, "T1x1");
    // Onto a free cell: moved.
    Bag().BeginDragAt(small, EventSystem::ScreenCenter(small->gameObject()));
    Bag().EndDrag(small, EventSystem::ScreenCenter(Bag().grid.At(5, 3)->gameObject()));
    EXPECT_EQ(CellsOf("T1x1"), (P { { 5, 3 } }));
    EXPECT_FALSE(Bag().grid.At(0, 0)->isLocked);
    // One cell for the small icon and four for the square: the move freed the old cell as well as
    // taking the new one.
    EXPECT_EQ(LockedCells(), 5);
}

TEST_F(InventoryBag, DroppingOutsideTheBagAsksHowManyAndKeepsTheRest)
{
    Inventory::AddItem("T1x1", 6);
    Bag().Show(false);
    InventoryIcon* icon = Bag().IconOf("T1x1");
    Bag().BeginDragAt(icon, EventSystem::ScreenCenter(icon->gameObject()));
    // This is a screen point outside the bag and has nothing to do with the drop point's world
    // position. With more than one unit the bag asks first, and the units leave only with
    // DropApply.
    Bag().EndDrag(icon, Vector2 { 5, 5 });
    ASSERT_TRUE(Bag().isDrop);
    Bag().sliderDrop->SetValue(4);
    EXPECT_EQ(Bag().textDrop->text, "4");
    Bag().DropApply();
    EXPECT_FALSE(Bag().isDrop);
    EXPECT_EQ(Inventory::CountItem("T1x1"), 2);
    EXPECT_EQ(CountWorldCopies("T1x1"), 4);
    EXPECT_EQ(CellsOf("T1x1").size(), 1u);
    // Cancelling keeps everything.
    Bag().BeginDragAt(icon, EventSystem::ScreenCenter(icon->gameObject()));
    Bag().EndDrag(icon, Vector2 { 5, 5 });
    Bag().DropCancel();
    EXPECT_EQ(Inventory::CountItem("T1x1"), 2);
    EXPECT_EQ(LockedCells(), 1);
    // A single unit goes without asking.
    Inventory::AddItem("T2x2", 1);
    InventoryIcon* square = Bag().IconOf("T2x2");
    Bag().BeginDragAt(square, EventSystem::ScreenCenter(square->gameObject()));
    Bag().EndDrag(square, Vector2 { 5, 5 });
    EXPECT_FALSE(Bag().isDrop);
    EXPECT_EQ(Inventory::CountItem("T2x2"), 0);
    EXPECT_EQ(CountWorldCopies("T2x2"), 1);
    // The square's four cells are free again, and the one still locked belongs to T1x1.
    EXPECT_EQ(LockedCells(), 1);
}

TEST_F(InventoryBag, MoneyStaysWithinItsLimits)
{
    // The bag starts with 10000. Taking 20000 stops at 0, and adding 2000000000 to that stops at
    // 9999999.
    Inventory::AdjustMoney(-20000);
    EXPECT_EQ(Inventory::Money, 0);
    Inventory::AdjustMoney(2000000000);
    EXPECT_EQ(Inventory::Money, 9999999);
    EXPECT_EQ(Bag().textMoney->text, "Деньги: 9999999");
}

TEST(InventoryRecord, WritesWhatItReadsBack)
{
    InventoryDataState state;
    // The quote, the backslash, the newline and the control character in this key all need
    // escaping in JSON.
    state.items.push_back({ "Odd \"key\"\\\n\x01", 7, 12, { -150.f, 0.1f } });
    state.items.push_back({ "Sword[3]", 3, 1, { 1e-7f, 250.f } });
    state.Field = { "Sword[3]", "", "Odd \"key\"\\\n\x01" };
    state.Money = "10000";
    InventoryDataState back;
    std::string error;
    ASSERT_TRUE(InventoryDataState::FromJson(state.ToJson(), back, error)) << error << "\n" << state.ToJson();
    ASSERT_EQ(back.items.size(), 2u);
    EXPECT_EQ(back.items[0].Item, state.items[0].Item);
    // Compared exactly, so floats have to be written with enough digits to read back as the same
    // value.
    EXPECT_EQ(back.items[0].Position.y, 0.1f);
    EXPECT_EQ(back.items[1].Position.x, 1e-7f);
    EXPECT_EQ(back.Field, state.Field);
    // A whole number such as -150 is still written with a decimal part.
    EXPECT_NE(state.ToJson().find("\"x\":-150.0"), std::string::npos) << state.ToJson();
}

TEST(InventoryRecord, RefusesRecordsItCannotTrust)
{
    struct Case {
        const char* text;
        const char* fragment;
    };
    // Each text breaks one rule, and the fragment is the part of the error that tells where. A
    // Counter of 0, for example, has to be reported as items[0].Counter, so that a log line leads
    // to the bad member.
    const Case cases[] = {
        { "", "not a JSON object" },
        { R"({"items":[{"Item":"a","Size":0,"Counter":0}]})", "items[0].Counter" },
        { R"({"items":[{"Item":"","Size":0,"Counter":1}]})", "items[0].Item" },
        { R"({"items":[{"Item":"a","Size":0,"Counter":1,"Position":{"x":"1"}}]})", "items[0].Position" },
        { R"({"Field":[1]})", "\"Field\"" },
        { R"({"Money":"12x"})", "\"Money\"" },
        { R"({"items":{}})", "\"items\" is not a list" },
    };
    for (const Case& c : cases) {
        InventoryDataState out;
        // A failed read must leave the output as it was. This value would be lost if members were
        // filled in before the whole record had been checked.
        out.Money = "keep";
        std::string error;
        EXPECT_FALSE(InventoryDataState::FromJson(c.text, out, error)) << c.text;
        EXPECT_NE(error.find(c.fragment), std::string::npos) << c.text << " gave " << error;
        EXPECT_EQ(out.Money, "keep");
    }
}

TEST_F(InventoryBag, AWorldItemIsPickedUpIntoTheBag)
{
    GameObject* cam = GameObject::Create("Camera");
    cam->tag = "MainCamera";
    cam->AddComponent<Camera>()->orthographicSize = 5;
    cam->transform().SetPosition(Vector3 { 0, 0, -10 });
    // Moved before DropUnits, because the units appear at this point. The same world point is
    // turned into screen coordinates below to pick them up.
    InventoryDrop::_internal->transform().SetPosition(Vector3 { -4, 0, 0 });
    Bag().DropUnits("T1x1", 2);
    Tick(1);
    ASSERT_EQ(CountWorldCopies("T1x1"), 2);
    Bag().Show(false);
    const Vector3 at = Camera::main()->WorldToScreenPoint({ -4, 0, 0 });
    const Vector2 screen { at.x, at.y };
    // Into a free cell: a one-unit icon, and the world item is gone.
    ASSERT_TRUE(Bag().PickUpAt(screen));
    EXPECT_EQ(CountWorldCopies("T1x1"), 1) << "the picked item is hidden while dragged";
    Bag().EndDrag(Bag().icon, EventSystem::ScreenCenter(Bag().grid.At(3, 2)->gameObject()));
    Tick(1);
    EXPECT_EQ(Inventory::CountItem("T1x1"), 1);
    EXPECT_EQ(CellsOf("T1x1"), (std::vector<std::pair<int, int>> { { 3, 2 } }));
    EXPECT_EQ(CountWorldCopies("T1x1"), 1);
    // Onto the bag again with an icon of that key: stacked.
    ASSERT_TRUE(Bag().PickUpAt(screen));
    // Cell (0, 0) is free, yet the unit joins the icon at (3, 2) and starts no icon of its own.
    // The stack counts 2 and the world holds none.
    Bag().EndDrag(Bag().icon, EventSystem::ScreenCenter(Bag().grid.At(0, 0)->gameObject()));
    Tick(1);
    EXPECT_EQ(Inventory::CountItem("T1x1"), 2);
    EXPECT_EQ(Inventory::pIcon.size(), 1u);
    EXPECT_EQ(CountWorldCopies("T1x1"), 0);
}

TEST_F(InventoryBag, TheTradeGridSellsAndBuys)
{
    Inventory::AddItem("T1x1", 5);
    StoreData& store = Store();
    const int potion = store.IndexOf("HealthPotion");
    ASSERT_GE(potion, 0);
    Shop().buy = 120;
    Shop().sell = 40;
    Shop().Open(store.storeName);
    EXPECT_TRUE(Shop().tradeActive);
    EXPECT_TRUE(Inventory::Active);
    ASSERT_EQ(Shop().tradeIcons.size(), 1u);
    InventoryIcon* offer = Shop().tradeIcons[0];
    EXPECT_EQ(offer->item, "HealthPotion");
    EXPECT_EQ(offer->counter, store.items[static_cast<size_t>(potion)].count);

    // Buying two potions costs one trade price.
    const int money = Inventory::Money;
    Shop().StartTrade(offer);
    // Without a slider ShopApply trades a single unit: one potion arrives for 120, and the offer's
    // counter ends one below the count in the registry. The sale further down works the same way.
    Shop().sliderShop = nullptr;
    Shop().ShopApply();
    EXPECT_EQ(Inventory::CountItem("HealthPotion"), 1);
    EXPECT_EQ(Inventory::Money, money - 120);
    EXPECT_EQ(offer->counter, store.items[static_cast<size_t>(potion)].count - 1);

    // Selling a bag item moves it to the trade grid.
    Shop().StartTrade(Bag().IconOf("T1x1"));
    // The bag goes from 5 units to 4 for a price of 40, and the sold key gets an icon of its own
    // beside the potion in the trade grid.
    Shop().ShopApply();
    EXPECT_EQ(Inventory::CountItem("T1x1"), 4);
    EXPECT_EQ(Inventory::Money, money - 120 + 40);
    EXPECT_EQ(Shop().tradeIcons.size(), 2u);
    // While trading, a dragged bag icon never leaves for the world.
    InventoryIcon* icon = Bag().IconOf("T1x1");
    Bag().BeginDragAt(icon, EventSystem::ScreenCenter(icon->gameObject()));
    // With four units left, this drag would bring up the drop question if no trade were open.
    Bag().EndDrag(icon, Vector2 { 5, 5 });
    EXPECT_FALSE(Bag().isDrop);
    EXPECT_EQ(Inventory::CountItem("T1x1"), 4);
    EXPECT_EQ(CountWorldCopies("T1x1"), 0);
    Shop().Hide();
    EXPECT_FALSE(Shop().tradeActive);
}
