/*
 * Builds dungeons from bare templates and compares the resulting objects with the tile list they
 * came from, then tests the WallScript that sits on the tiles. Generate fills the static
 * Dungeon::map and rooms and adds one child to the builder for each tile, or one for a whole
 * room's floor when the template is a tilemap; bosses, doors and options are further children.
 * Most checks therefore walk the list and the children side by side. The layout comes from Random,
 * so the fixture fixes the seed, and a second build has to clear the first one away. WallScript
 * sets depths, finds the goal centre and opens walls at doors.
 */
#include "EngineTest.h"

#include "combat/CombatUnit.h"
#include "dungeon/Dungeon.h"
#include "dungeon/DungeonBuilder.h"
#include "dungeon/DungeonRebuilder.h"
#include "dungeon/WallScript.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Physics2D.h"
#include "platform/Prefabs.h"
#include "platform/Random.h"
#include "platform/Rendering.h"
#include "platform/Tilemap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

using Dungeon = DungeonBuilder::Dungeon;

namespace {

// Bare templates whose object names tell which template a tile got; floors carry a WallScript
// to be numbered.
void RegisterTestTemplates()
{
    // An object is named after the last part of its template's path, so "T/wallB" yields "wallB".
    // That name is what the tests read to learn which template was chosen.
    for (const char* name : { "T/wall", "T/corridorWall", "T/corridorFloor", "T/corner", "T/door", "T/start",
             "T/thing", "T/wallB", "T/cornerB", "T/doorB" })
        Prefabs::Register(name, [](GameObject&) {});
    // The boss stands on the exit; asleep, so that only its marks are looked at.
    Prefabs::Register("T/exit", [](GameObject& root) {
        root.SetActive(false);
        root.AddComponent<CombatUnit>();
    });
    for (const char* name : { "T/floor", "T/floorB" }) {
        Prefabs::Register(name, [](GameObject& root) {
            // The tag is set before the WallScript is added, because the script takes its depth
            // from the tag as soon as it is added.
            root.tag = "Floor";
            root.AddComponent<WallScript>();
        });
    }
    // A floor that is a picture: a tilemap of three looks. A wall with three looks to pick from.
    static const auto looks = std::make_shared<const std::vector<Sprite>>(
        std::vector<Sprite> { Sprite { "look/0" }, Sprite { "look/1" }, Sprite { "look/2" } });
    Prefabs::Register("T/floorMap", [](GameObject& root) {
        root.tag = "Floor";
        root.AddComponent<Tilemap>()->palette = looks;
        root.AddComponent<WallScript>();
    });
    Prefabs::Register("T/wallLooks", [](GameObject& root) {
        root.tag = "Wall";
        // The wall starts on the first look; seeing the other two in a finished stage proves that
        // the builder has picked one.
        root.AddComponent<SpriteRenderer>()->sprite = Sprite { "look/0" };
        root.AddComponent<WallScript>()->looks = looks;
    });
}

// Keeps the builder's object next to the component, since the object's children are the built
// dungeon.
class DungeonBuilderTest : public EngineTest {
protected:
    GameObject* object { nullptr };
    DungeonBuilder* builder { nullptr };

    void SetUp() override
    {
        EngineTest::SetUp();
        RegisterTestTemplates();
        // A fixed seed gives the same layout in each run, so a failure can be repeated and exact
        // counts, such as the number of doors, can be checked.
        Random::InitState(31337);
        object = GameObject::Create("Builder");
        object->SetActive(false);
        builder = object->AddComponent<DungeonBuilder>();
        // Must be set while the object still sleeps. Otherwise switching it on would build a
        // dungeon before the test has chosen its templates.
        builder->generate_on_load = false;
        builder->floorPrefab = { "T/floor" };
        builder->wallPrefab = { "T/wall" };
        builder->maximumRoomCount = 3;
        object->SetActive(true);
    }

    // Children come in the order they were built, which is what lets index i of the tile list be
    // matched with child i.
    const std::vector<GameObject*>& Children() const { return object->children(); }

    // A tile with nothing but its code, enough for TileRotation, which looks only at the code and
    // the builder's settings in these cases.
    static MapTile Tile(int code)
    {
        MapTile t;
        t.type = code;
        return t;
    }
};

// Each side is a quarter turn from the one before. Walls 8 to 11 give (code - 8) * 90, so 10 gives
// 180. Corridor walls follow the same sides, but with a template of their own they turn the other
// way in 2D: 1010 gives -180. Corners 4 to 7 give -(code - 4) * 90, only with a corner template
// and cornerRotation on.
TEST_F(DungeonBuilderTest, RotationsFollowTheTileCode)
{
    struct Case {
        const char* name;
        int code;
        bool corridorWallTemplate;
        bool cornerTemplate;
        bool cornerRotation;
        bool threeD;
        int degrees;
    };
    const Case cases[] = {
        { "top wall", 8, false, false, false, false, 0 },
        { "right wall", 9, false, false, false, false, 90 },
        { "bottom wall", 10, false, false, false, false, 180 },
        { "left wall", 11, false, false, false, false, 270 },
        { "corridor top, room wall template", 108, false, false, false, false, 0 },
        { "corridor right, room wall template", 109, false, false, false, false, 90 },
        { "corridor bottom, room wall template", 1010, false, false, false, false, 180 },
        { "corridor left, room wall template", 1011, false, false, false, false, 270 },
        { "corridor top, own template", 108, true, false, false, false, 0 },
        { "corridor right, own template, turns the other way", 109, true, false, false, false, -90 },
        { "corridor bottom, own template", 1010, true, false, false, false, -180 },
        { "corridor left, own template", 1011, true, false, false, false, -270 },
        { "corridor right, own template, 3D", 109, true, false, false, true, 90 },
        { "corner lower-left turned", 4, false, true, true, false, 0 },
        { "corner upper-left turned", 5, false, true, true, false, -90 },
        { "corner upper-right turned", 6, false, true, true, false, -180 },
        { "corner lower-right turned", 7, false, true, true, false, -270 },
        { "corner template, rotation off", 6, false, true, false, false, 0 },
        { "no corner template: a wall, unturned", 6, false, false, true, false, 0 },
        { "floor", 1, true, true, true, false, 0 },
        { "corridor floor", 3, true, true, true, false, 0 },
    };
    for (const Case& c : cases) {
        // An empty reference means the template is not set. The rotation depends on that, because
        // a corridor wall that falls back to the room wall also has to turn like one.
        builder->corridorWallPrefab = c.corridorWallTemplate ? PrefabRef { "T/corridorWall" } : PrefabRef {};
        builder->cornerPrefab = c.cornerTemplate ? PrefabRef { "T/corner" } : PrefabRef {};
        builder->cornerRotation = c.cornerRotation;
        builder->makeIt3d = c.threeD;
        EXPECT_EQ(builder->TileRotation(Tile(c.code)), c.degrees) << c.name;
    }
    // Door directions count from 1, so direction 3 turns by -(3 - 1) * 90 = -180.
    const int doors[] = { 0, -90, -180, -270 };
    for (int asDoor = 1; asDoor <= 4; ++asDoor)
        EXPECT_EQ(DungeonBuilder::DoorRotation(asDoor), doors[asDoor - 1]) << "door " << asDoor;
}

TEST_F(DungeonBuilderTest, BuildsOneObjectPerTileInListOrderWithFallbacks)
{
    ASSERT_TRUE(builder->Generate());
    const auto& map = Dungeon::map;
    // Asserted first, because the loop below pairs tiles and children by index and would run out
    // of step or out of range otherwise.
    ASSERT_EQ(Children().size(), map.size()) << "no boss, start marker, options or doors configured";
    int floors = 0;
    for (size_t i = 0; i < map.size(); ++i) {
        const MapTile& t = map[i];
        GameObject* o = Children()[i];
        // Corridor floors fall back to the floor, corridor walls and corners to the wall.
        const std::string expected
            = t.type == MapTile::kFloor || t.type == MapTile::kCorridorFloor ? "floor" : "wall";
        ASSERT_EQ(o->name, expected) << "tile " << i << " code " << t.type;
        EXPECT_EQ(o->transform().position().xy(), Vector2(float(t.x), float(t.y))) << "tile " << i;
        EXPECT_EQ(o->transform().rotation(), float(builder->TileRotation(t))) << "tile " << i;
        // Only room floors take a number. Corridor floors share the template here but are skipped
        // in the count, so numFloor equals the last number given.
        if (t.type == MapTile::kFloor) {
            ++floors;
            EXPECT_EQ(o->GetComponent<WallScript>()->num, floors) << "floors are numbered in build order";
        }
    }
    EXPECT_EQ(MapTile::numFloor, floors);
    for (GameObject* o : Children())
        EXPECT_NE(o->name, "door") << "no door template, no doors";
}

// A custom room replaces only the templates it sets, and only for tiles of the room with its id.
// Tiles elsewhere, and templates it leaves empty, keep the builder's choice.
TEST_F(DungeonBuilderTest, CustomRoomsReplaceTheirRoomsTemplatesOnly)
{
    builder->corridorFloorPrefab = { "T/corridorFloor" };
    builder->cornerPrefab = { "T/corner" };
    CustomRoom custom;
    custom.roomId = 1;
    custom.floorPrefab = { "T/floorB" };
    custom.cornerPrefab = { "T/cornerB" };
    builder->customRooms = { custom };
    ASSERT_TRUE(builder->Generate());
    const auto& map = Dungeon::map;
    for (size_t i = 0; i < map.size(); ++i) {
        const MapTile& t = map[i];
        // A tile's room can be null, so it is checked before the id is read.
        const bool inRoom1 = t.room && t.room->room_id == 1;
        std::string expected;
        if (t.type == MapTile::kFloor)
            expected = inRoom1 ? "floorB" : "floor";
        else if (t.type == MapTile::kCorridorFloor)
            expected = "corridorFloor";
        else if (t.isCorner())
            expected = inRoom1 ? "cornerB" : "corner";
        else
            expected = "wall"; // the custom room's empty wall keeps the builder's
        EXPECT_EQ(Children()[i]->name, expected) << "tile " << i << " code " << t.type;
    }
}

TEST_F(DungeonBuilderTest, BossAndStartStandOnTheLowerLeftCellsIn2D)
{
    builder->exitPrefab = { "T/exit" };
    builder->startPrefab = { "T/start" };
    // With a scale other than 1, a position that forgot the scaling would show: a room at x = 7
    // has to put its object at 14.
    builder->tileScaling = 2;
    ASSERT_TRUE(builder->Generate());
    const Room& goal = *Dungeon::goalRoom;
    const Room& start = *Dungeon::startRoom;
    ASSERT_NE(builder->bossObject(), nullptr);
    EXPECT_EQ(builder->bossObject()->parent(), object);
    EXPECT_EQ(builder->bossObject()->transform().position(), Vector3(2.f * goal.x, 2.f * goal.y, 0));
    EXPECT_EQ(builder->startObject()->transform().position(), Vector3(2.f * start.x, 2.f * start.y, 0));
    // The template leaves the unit unmarked, so the mark comes from the builder.
    EXPECT_TRUE(builder->bossObject()->GetComponent<CombatUnit>()->isBoss);

    builder->makeIt3d = true;
    // The immediate form is needed: without it the old children would still hang on the builder
    // while the next dungeon is built.
    builder->ClearOldDungeon(true);
    ASSERT_TRUE(builder->Generate());
    const Room& goal3 = *Dungeon::goalRoom;
    // In 3D the rooms' centres are used instead of the corners, and the grid's y runs along the
    // world's z, with height 0.
    EXPECT_EQ(builder->bossObject()->transform().position(),
        Vector3(2.f * goal3.CentreX(), 0, 2.f * goal3.CentreY()));
    EXPECT_FALSE(builder->bossObject()->GetComponent<CombatUnit>()->isBoss) << "no boss in the 3D mode";
}

// Options must land on room floor away from corridors and off the start room's centre; doors must
// stand on door tiles, turned to the tile's direction. Both are checked by looking up the object's
// cell.
TEST_F(DungeonBuilderTest, OptionsAndDoorsGoOnTheirSlots)
{
    builder->doorPrefab = { "T/door" };
    SpawnOption option;
    option.gameObject = { "T/thing" };
    // Equal limits take the draw out of the count, so exactly 6 things are expected.
    option.minSpawnCount = 6;
    option.maxSpawnCount = 6;
    builder->spawnOptions = { option };
    ASSERT_TRUE(builder->Generate());

    std::map<std::pair<int, int>, const MapTile*> floors;
    std::map<std::pair<int, int>, const MapTile*> doors;
    for (const auto& t : Dungeon::map) {
        if (t.type == MapTile::kFloor)
            floors[{ t.x, t.y }] = &t;
        if (t.isDoor)
            doors[{ t.x, t.y }] = &t;
    }
    int things = 0;
    int doorObjects = 0;
    for (GameObject* o : Children()) {
        const Vector3 p = o->transform().position();
        // The scale is left alone here, so a position is also a cell.
        const std::pair<int, int> cell { int(p.x), int(p.y) };
        if (o->name == "thing") {
            ++things;
            ASSERT_TRUE(floors.count(cell));
            EXPECT_FALSE(floors[cell]->byCorridor);
            EXPECT_FALSE(
                cell.first == Dungeon::startRoom->CentreX() && cell.second == Dungeon::startRoom->CentreY());
        } else if (o->name == "door") {
            ++doorObjects;
            ASSERT_TRUE(doors.count(cell));
            EXPECT_EQ(
                o->transform().rotation(), float(DungeonBuilder::DoorRotation(doors[cell]->doorDirection)));
        }
    }
    EXPECT_EQ(things, 6);
    EXPECT_EQ(doorObjects, static_cast<int>(doors.size()));
    // Pins the number as well: without it, a layout that lost its doors would still agree with its
    // own empty map.
    EXPECT_EQ(doorObjects, 4);
}

// On the ground plane the cell is read from x and z, and y holds only the option's heightFix.
// Options by the wall turn their back to the side their slot lies on, which is looked up by cell
// in the edge map.
TEST_F(DungeonBuilderTest, OptionsIn3dLieOnTheGroundAndFaceIntoTheRoom)
{
    builder->makeIt3d = true;
    builder->tileScaling = 2;
    SpawnOption byWall;
    byWall.gameObject = { "T/thing" };
    byWall.minSpawnCount = 30;
    byWall.maxSpawnCount = 30;
    byWall.spawnByWall = true;
    byWall.heightFix = 0.5f;
    SpawnOption loose = byWall;
    // The second option uses another template, so the object's name tells which of the two placed
    // it.
    loose.gameObject = { "T/exit" };
    loose.spawnByWall = false;
    builder->spawnOptions = { byWall, loose };
    ASSERT_TRUE(builder->Generate());

    // An empty string marks a floor tile away from the walls; the others carry the letter of their
    // side.
    std::map<std::pair<int, int>, std::string> edges;
    for (const auto& t : Dungeon::map) {
        if (t.type == MapTile::kFloor)
            edges[{ t.x, t.y }] = t.edgeLocation;
    }
    const std::map<std::string, float> facing { { "s", 270 }, { "n", 90 }, { "e", 180 }, { "w", 0 } };
    int things = 0;
    int loosePlaced = 0;
    for (GameObject* o : Children()) {
        const Vector3 p = o->transform().position();
        // Divides by the tile scale of 2 to get back to the cell: z = 14 belongs to row 7.
        const std::pair<int, int> cell { int(p.x / 2), int(p.z / 2) };
        if (o->name == "thing") {
            ++things;
            EXPECT_FLOAT_EQ(p.y, 0.5f);
            ASSERT_TRUE(edges.count(cell));
            ASSERT_FALSE(edges[cell].empty()) << "by the wall";
            EXPECT_EQ(o->transform().rotation(), facing.at(edges[cell]));
        } else if (o->name == "exit" && o != builder->bossObject()) {
            ++loosePlaced;
            const float r = o->transform().rotation();
            ASSERT_TRUE(edges.count(cell));
            // Border slots face by their side whatever the option; the rest turn 0 or 90.
            if (edges[cell].empty()) {
                EXPECT_TRUE(r == 0 || r == 90) << r;
            } else {
                EXPECT_EQ(r, facing.at(edges[cell]));
            }
        }
    }
    EXPECT_EQ(things, 30);
    EXPECT_EQ(loosePlaced, 30);
}

// The two forms differ in timing. With false the children stay attached until the frame ends; with
// true they leave the builder at once, so that a new build can start in the same frame.
TEST_F(DungeonBuilderTest, ClearOldDungeonRemovesEveryChild)
{
    ASSERT_TRUE(builder->Generate());
    const size_t built = Children().size();
    ASSERT_GT(built, 0u);
    // Refs and not plain pointers, because they are asked after the objects are gone, and a Ref
    // then reads as false.
    std::vector<Ref<GameObject>> refs(Children().begin(), Children().end());

    builder->ClearOldDungeon(false);
    EXPECT_EQ(Children().size(), built) << "destroyed at the end of the frame";
    Tick();
    EXPECT_TRUE(Children().empty());
    EXPECT_TRUE(std::none_of(refs.begin(), refs.end(), [](auto& r) { return bool(r); }));

    ASSERT_TRUE(builder->Generate());
    GameObject* first = Children().front();
    builder->ClearOldDungeon(true);
    EXPECT_TRUE(Children().empty()) << "taken off at once";
    // Read before the next Tick on purpose: the object is already detached and inactive, but it is
    // still there to be asked until the frame ends.
    EXPECT_FALSE(first->activeInHierarchy());
    Tick();
}

// A room count of 0 is refused: Generate returns false, adds no child and names the builder's
// object in the log.
TEST_F(DungeonBuilderTest, BadValuesBuildNothing)
{
    builder->maximumRoomCount = 0;
    EXPECT_FALSE(builder->Generate());
    EXPECT_TRUE(Children().empty());
    EXPECT_TRUE(Log::Contains("DungeonBuilder: no dungeon built on 'Builder'"));
}

// A builder that builds on load replaces the limits of its first three options by drawn ones, 3 to
// 7 for the minimum and 8 to 11 for the maximum. The ranges do not meet, so a minimum stays below
// its maximum. The fourth option keeps 50 and 60.
TEST_F(DungeonBuilderTest, BuildingOnLoadDrawsTheFirstThreeCounts)
{
    GameObject* other = GameObject::Create("OnLoad");
    other->SetActive(false);
    auto* b = other->AddComponent<DungeonBuilder>();
    b->floorPrefab = { "T/floor" };
    b->wallPrefab = { "T/wall" };
    b->maximumRoomCount = 2;
    SpawnOption o;
    o.gameObject = { "T/thing" };
    o.minSpawnCount = 50;
    o.maxSpawnCount = 60;
    b->spawnOptions = { o, o, o, o };
    // Switching the object on builds the dungeon at once; no Tick is needed before the results are
    // read.
    other->SetActive(true);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_GE(b->spawnOptions[i].minSpawnCount, 3);
        EXPECT_LT(b->spawnOptions[i].minSpawnCount, 8);
        EXPECT_GE(b->spawnOptions[i].maxSpawnCount, 8);
        EXPECT_LT(b->spawnOptions[i].maxSpawnCount, 12);
    }
    EXPECT_EQ(b->spawnOptions[3].minSpawnCount, 50);
    // The number of things is drawn, so it is counted from the children; what remains must be one
    // object per tile.
    EXPECT_EQ(
        other->childCount(), Dungeon::map.size() + [&] {
            size_t things = 0;
            for (auto* c : other->children())
                things += c->name == "thing";
            return things;
        }());

    // Too few options: the ones there are get their counts and the build still happens.
    GameObject* few = GameObject::Create("Few");
    few->SetActive(false);
    auto* f = few->AddComponent<DungeonBuilder>();
    f->wallPrefab = { "T/wall" };
    f->maximumRoomCount = 1;
    f->spawnOptions = { o };
    few->SetActive(true);
    EXPECT_TRUE(Log::Contains("DungeonBuilder: building on load wants 3 spawn options, found 1"));
    EXPECT_LT(f->spawnOptions[0].minSpawnCount, 8);
    EXPECT_GT(few->childCount(), 0u);
}

// The first frame builds, and later builds follow at intervals of 0.3 s. Ten frames of 0.02 s
// reach 0.2 s and keep the build; ten more reach 0.4 s and pass the mark.
TEST_F(DungeonBuilderTest, RebuilderBuildsAgainEveryThreeTenths)
{
    GameObject* driver = GameObject::Create("Rebuilder");
    driver->SetActive(false);
    // The rebuilder is given the builder's object, not the component.
    driver->AddComponent<DungeonRebuilder>()->dungeonBuilder = object;
    driver->SetActive(true);
    Tick();
    ASSERT_FALSE(Children().empty());
    // The Ref turns false once the object it points to is destroyed, which is how the rebuild is
    // noticed.
    Ref<GameObject> firstBuild = Children().front();
    Tick(10, 0.02f); // 0.2 s: still the same build
    EXPECT_TRUE(firstBuild);
    Tick(10, 0.02f);
    EXPECT_FALSE(firstBuild) << "rebuilt after 0.3 s";
    EXPECT_FALSE(Children().empty());
}

// A room's floor from a tilemap template: one object per room whose cells are exactly the room's
// floor tiles of the list, numbered in list order; every other tile keeps its own object in list
// order; a corridor's floor is a tilemap of one cell.
TEST_F(DungeonBuilderTest, RoomFloorsAreOneTilemapPerRoomHoldingExactlyTheirFloorTiles)
{
    builder->floorPrefab = { "T/floorMap" };
    builder->tileScaling = 2;
    builder->maximumRoomCount = 4;
    ASSERT_TRUE(builder->Generate());
    const auto& map = Dungeon::map;

    using Cell = std::pair<int, int>;
    // The tile list is split in two: floor cells are gathered by room, to be compared as sets, and
    // the rest keep their order, to be compared one by one.
    std::map<const Room*, std::set<Cell>> floorsOf;
    std::vector<const MapTile*> others;
    int floors = 0;
    for (const MapTile& t : map) {
        if (t.type == MapTile::kFloor) {
            ++floors;
            floorsOf[t.room].insert({ t.x, t.y });
        } else {
            others.push_back(&t);
        }
    }
    EXPECT_EQ(MapTile::numFloor, floors) << "every floor tile is numbered";

    std::map<const Room*, GameObject*> roomObject;
    std::vector<GameObject*> tileObjects;
    ASSERT_LE(builder->firstPlacedChild(), Children().size());
    // The children before firstPlacedChild are the ones made from tiles, here one per room plus
    // one per other tile.
    for (size_t i = 0; i < builder->firstPlacedChild(); ++i) {
        GameObject* o = Children()[i];
        auto* tilemap = o->GetComponent<Tilemap>();
        // Room floors and corridor floors come from the same template, so the width tells them
        // apart: a corridor's tilemap is a single cell.
        if (tilemap && tilemap->width() > 1) {
            const Vector3 p = o->transform().position();
            const Room* room = nullptr;
            for (const auto& r : Dungeon::rooms)
                if (p.x == 2.f * r->x && p.y == 2.f * r->y)
                    room = r.get();
            ASSERT_NE(room, nullptr) << "a room's floor stands on the room's lower-left cell";
            // emplace reports false when the room already has an entry, so a second floor object
            // for one room fails here.
            EXPECT_TRUE(roomObject.emplace(room, o).second) << "one floor object per room";
            EXPECT_EQ(tilemap->width(), room->w);
            EXPECT_EQ(tilemap->height(), room->h);
            EXPECT_EQ(tilemap->cellSize, 2.f);
            EXPECT_EQ(p.z, WallScript::kFloorDepth) << "drawn at the floor's depth";
            // A tilemap counts its cells from the room's lower-left corner, so the room's own
            // position is added before comparing. A negative tile marks an empty cell.
            std::set<Cell> painted;
            for (int y = 0; y < tilemap->height(); ++y)
                for (int x = 0; x < tilemap->width(); ++x)
                    if (tilemap->GetTile(x, y) >= 0)
                        painted.insert({ room->x + x, room->y + y });
            EXPECT_EQ(painted, floorsOf[room]) << "the tilemap holds the room's floor tiles and nothing else";
        } else {
            tileObjects.push_back(o);
        }
    }
    EXPECT_EQ(roomObject.size(), Dungeon::rooms.size());
    ASSERT_EQ(tileObjects.size(), others.size()) << "every other tile keeps its own object";
    for (size_t i = 0; i < others.size(); ++i) {
        const MapTile& t = *others[i];
        GameObject* o = tileObjects[i];
        ASSERT_EQ(o->name, t.type == MapTile::kCorridorFloor ? "floorMap" : "wall") << "tile code " << t.type;
        EXPECT_EQ(o->transform().position().xy(), Vector2(2.f * t.x, 2.f * t.y)) << "list order kept";
        if (t.type == MapTile::kCorridorFloor) {
            auto* one = o->GetComponent<Tilemap>();
            EXPECT_EQ(one->width() * one->height(), 1);
            EXPECT_EQ(one->CountTiles(), 1);
        }
    }

    // The numbers run 1 to N over the rooms' cells in list order, each where its tile lies.
    std::vector<std::pair<int, Vector2>> numbered;
    for (const auto& [room, o] : roomObject)
        for (const auto& cell : o->GetComponent<WallScript>()->floorCells)
            numbered.push_back({ cell.num, cell.position.xy() });
    // The rooms were visited in the order of their pointers, which means nothing, so the cells are
    // put back in order of their numbers.
    std::sort(
        numbered.begin(), numbered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    ASSERT_EQ(numbered.size(), static_cast<size_t>(floors));
    int n = 0;
    for (const MapTile& t : map) {
        if (t.type != MapTile::kFloor)
            continue;
        // Numbers start at 1 and indexes at 0: the third floor tile of the list must hold number
        // 3, found at index 2.
        EXPECT_EQ(numbered[static_cast<size_t>(n)].first, n + 1);
        EXPECT_EQ(numbered[static_cast<size_t>(n)].second, Vector2(2.f * t.x, 2.f * t.y))
            << "floor " << n + 1;
        ++n;
    }
}

TEST_F(DungeonBuilderTest, TheGoalCentreIsFoundOnATilemapFloorAsOnTileObjects)
{
    // 13 x 13 rooms, whose numbering the goal centre relies on.
    builder->minRoomSize = 12;
    builder->maxRoomSize = 14;
    for (const char* floor : { "T/floor", "T/floorMap" }) {
        builder->floorPrefab = { floor };
        // Forgets the centre found in the round before. An old value could pass for a new one, and
        // it also stops the floor just below the centre from being accepted.
        WallScript::posCenter = {};
        builder->ClearOldDungeon(true);
        ASSERT_TRUE(builder->Generate());
        // The centre is set when the floors start, so a frame has to run after the build.
        Tick();
        const Room& goal = *Dungeon::goalRoom;
        EXPECT_EQ(WallScript::posCenter.xy(), Vector2(float(goal.CentreX()), float(goal.CentreY()))) << floor;
    }
}

TEST_F(DungeonBuilderTest, LooksFollowTheSeedAndTheCell)
{
    // The pick itself: the same for the same seed and cell, spread over every look.
    for (uint32_t seed : { 0u, 1u, 77u }) {
        std::map<int, int> used;
        for (int y = -8; y < 8; ++y)
            for (int x = -8; x < 8; ++x) {
                const int look = DungeonBuilder::LookOf(seed, x, y, 4);
                EXPECT_EQ(look, DungeonBuilder::LookOf(seed, x, y, 4));
                ASSERT_GE(look, 0);
                ASSERT_LT(look, 4);
                ++used[look];
            }
        ASSERT_EQ(used.size(), 4u) << "seed " << seed;
        // The 16 by 16 cells spread over 4 looks make 64 each on average; every look has to reach
        // more than half of that, 32.
        for (const auto& [look, count] : used)
            EXPECT_GT(count, 256 / 4 / 2) << "look " << look << " of seed " << seed << " is too rare";
    }
    // With a single look, or none, the answer is 0.
    EXPECT_EQ(DungeonBuilder::LookOf(5, 3, 4, 1), 0);
    EXPECT_EQ(DungeonBuilder::LookOf(5, 3, 4, 0), 0);

    // A whole stage: the same layout looks the same every time, another layout otherwise.
    builder->floorPrefab = { "T/floorMap" };
    builder->wallPrefab = { "T/wallLooks" };
    // Clears, seeds and builds in that order, then lists the look of each tile child. Room floors
    // are read cell by cell, with "-" for a cell that has no sprite, so a gap would show up in the
    // set compared at the end.
    auto looksOfBuild = [&](uint64_t seed) {
        builder->ClearOldDungeon(true);
        Random::InitState(seed);
        EXPECT_TRUE(builder->Generate());
        std::vector<std::string> out;
        for (size_t i = 0; i < builder->firstPlacedChild(); ++i) {
            GameObject* o = Children()[i];
            if (auto* m = o->GetComponent<Tilemap>()) {
                for (int y = 0; y < m->height(); ++y)
                    for (int x = 0; x < m->width(); ++x)
                        out.push_back(m->TileSprite(x, y) ? m->TileSprite(x, y)->name : "-");
            } else if (auto* r = o->GetComponent<SpriteRenderer>()) {
                out.push_back(r->sprite.name);
            }
        }
        return std::make_pair(builder->lookSeed(), out);
    };
    const auto first = looksOfBuild(99);
    const auto again = looksOfBuild(99);
    const auto other = looksOfBuild(100);
    // Compares the look seed together with the full list of looks, so the same layout has to
    // repeat in both.
    EXPECT_EQ(first, again);
    EXPECT_NE(first.first, other.first) << "another layout, another look seed";
    EXPECT_EQ(std::set<std::string>(first.second.begin(), first.second.end()),
        (std::set<std::string> { "look/0", "look/1", "look/2" }))
        << "floors and walls use every look, and a room's floor has no gaps";
}

class WallScriptTest : public EngineTest { };

// The depth replaces whatever z the tile had, as soon as the script is added and before any frame.
// A wall keeps the z of 5 it was placed with.
TEST_F(WallScriptTest, DepthFollowsTheTag)
{
    struct Case {
        const char* tag;
        float depth;
    };
    for (const Case& c :
        { Case { "Corner", 0.33f }, Case { "Floor", 1.f }, Case { "Door", -2.62f }, Case { "Wall", 5.f } }) {
        GameObject* o = GameObject::Create("tile");
        o->tag = c.tag;
        o->transform().SetPosition(Vector3 { 3, 4, 5 });
        o->AddComponent<WallScript>();
        EXPECT_EQ(o->transform().position(), Vector3(3, 4, c.depth)) << c.tag;
    }
}

TEST_F(WallScriptTest, GoalCentreComesFromTheFloorNumbers)
{
    struct Case {
        const char* name;
        std::vector<int> present; // floor numbers that exist
        float startX; // posCenter.x before the floors start
        int expected; // number whose position becomes posCenter, 0 for none
    };
    const Case cases[] = {
        { "centre", { 100, 116, 115 }, 0, 116 },
        { "below the centre when no centre has been found", { 100, 115 }, 0, 115 },
        { "below the centre does not replace an earlier stage's", { 115 }, 7, 0 },
    };
    for (const Case& c : cases) {
        WallScript::posCenter = { c.startX, 0, 0 };
        MapTile::numFloor = 200;
        std::map<int, Vector3> at;
        for (int n : c.present) {
            GameObject* o = GameObject::Create("floor");
            o->tag = "Floor";
            // The number doubles as x, so the position found tells which floor was taken.
            o->transform().SetPosition(Vector3 { float(n), 2, 0 });
            o->AddComponent<WallScript>()->num = n;
            // Recorded after the script is added, because adding it changes the floor's z.
            at[n] = o->transform().position();
        }
        Tick();
        const Vector3 expected = c.expected ? at[c.expected] : Vector3 { c.startX, 0, 0 };
        EXPECT_EQ(WallScript::posCenter, expected) << c.name;
        // Floors left from one case would start or stay numbered in the next, so the scene is
        // emptied in between.
        World::Get().DestroySceneObjects();
    }
}

// A door opens the way by switching off the collider of a wall it overlaps, and its own with it. A
// wall on the neighbouring cell must not be touched.
TEST_F(WallScriptTest, DoorSwitchesOffAWallOnItsCell)
{
    auto make = [](const char* tag, Vector2 at, bool door) {
        GameObject* o = GameObject::Create(tag);
        o->tag = tag;
        o->transform().SetPosition(at);
        auto* box = o->AddComponent<BoxCollider2D>();
        // The door is a little smaller than its cell: at y = 5 it ends at 5.45, while the wall
        // beside it begins at 5.5, so the two do not overlap.
        box->size = door ? Vector2 { 0.9f, 0.9f } : Vector2 { 1, 1 };
        box->isTrigger = door;
        if (door)
            o->AddComponent<Rigidbody2D>()->isKinematic = true;
        o->AddComponent<WallScript>();
        return o;
    };
    GameObject* door = make("Door", { 5, 5 }, true);
    GameObject* onCell = make("Wall", { 5, 5 }, false);
    GameObject* beside = make("Wall", { 5, 6 }, false);
    // The overlap is found by the physics and not when the objects are made, so a few steps have
    // to run.
    Tick(3, 0.02f);
    EXPECT_FALSE(onCell->GetComponent<BoxCollider2D>()->enabled());
    EXPECT_FALSE(door->GetComponent<BoxCollider2D>()->enabled());
    EXPECT_TRUE(beside->GetComponent<BoxCollider2D>()->enabled()) << "walls beside the door stay solid";
}

}
