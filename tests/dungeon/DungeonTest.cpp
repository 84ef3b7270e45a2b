/*
 * Runs the room layout generator with scripted or seeded draws and checks the rooms, tiles and
 * spawn slots it produces. Generate fills the static lists Dungeon::rooms and Dungeon::map,
 * MakeSpawnList turns floor and door tiles into shuffled slots, and ServeOption and ServeDoors
 * then mark slots as used. Because that state is static, the fixture's SetUp resets it and reseeds
 * the random source before each test. Scripted tests must set the parameters, queue the draws,
 * generate, and then return to the platform's draws before asking for slots, since the shuffle
 * draws as well.
 */
#include "dungeon/Dungeon.h"

#include "platform/Log.h"
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

using Dungeon = DungeonBuilder::Dungeon;

namespace {

using Cell = std::pair<int, int>;

// Draws handed to the generator one by one. Each step names the bounds the generator must ask
// with, so a script also proves which draw the generator makes when.
struct Step {
    // The range is half open: with lo 5 and hi 10 the value may be 5 to 9. When lo equals hi the
    // value has to be that same number.
    int lo;
    int hi;
    int value;
};

class ScriptedDraw {
public:
    // The queue is shared, not copied, between this object and the functions made by Fn. That is
    // why UseScript can install the draw function first and the test can add its steps afterwards.
    std::shared_ptr<std::deque<Step>> steps { std::make_shared<std::deque<Step>>() };

    void Add(std::initializer_list<Step> more) { steps->insert(steps->end(), more); }

    Dungeon::RangeDraw Fn() const
    {
        // The returned function holds its own reference to the queue, so it stays valid even if it
        // outlives this object.
        auto s = steps;
        return [s](int a, int b) {
            // Running out of steps records a failure but does not stop the test. Returning the low
            // bound lets the generator carry on with a value inside its range.
            if (s->empty()) {
                ADD_FAILURE() << "unscripted draw(" << a << ", " << b << ")";
                return a;
            }
            // The step is copied before it is removed, because popping the queue would destroy the
            // element that a reference points to.
            Step step = s->front();
            s->pop_front();
            EXPECT_EQ(a, step.lo);
            EXPECT_EQ(b, step.hi);
            // The script keeps to what the platform's draw could return.
            if (a == b)
                EXPECT_EQ(step.value, a);
            else
                EXPECT_TRUE(step.value >= std::min(a, b) && step.value < std::max(a, b))
                    << step.value << " outside draw(" << a << ", " << b << ")";
            return step.value;
        };
    }
};

// Script bounds: sizes drawn from 5..9, a margin draw of draw(0, 1) and label draws over the
// four directions ("x" 0, "y" 1, "-y" 2, "-x" 3).
constexpr int kMin = 5;
constexpr int kMax = 10;
constexpr int X = 0, Y = 1, NegY = 2, NegX = 3;

// An even draw ends up as an odd side, so scripts pass odd values to have the room come out at
// exactly the size written.
Step Size(int v)
{
    return { kMin, kMax, v };
}
Step Label(int v)
{
    return { 0, 4, v };
}
// The upper bound is one below roomMargin, so Margin(2) expects draw(0, 1) and Margin(1) expects
// draw(0, 0). The answer is 0 in both cases, which fixes the gap between rooms at
// minimumRoomMargin + 2.
Step Margin(int roomMargin)
{
    return { 0, roomMargin - 1, 0 };
}

class DungeonTest : public ::testing::Test {
protected:
    Dungeon dungeon;
    ScriptedDraw script;

    // Layout, random state and log lines are shared by the whole process and would otherwise carry
    // over from the test before. The fixed seed keeps tests that do not reseed repeatable.
    void SetUp() override
    {
        Dungeon::Reset();
        Random::InitState(20240601);
        Log::ClearLines();
    }

    // Replaces the draw function and the five parameters together, so the bounds that Size and
    // Margin expect match what the generator will ask. Steps may be queued after this call, but
    // before Generate.
    void UseScript(int rooms, int minimumRoomMargin, int roomMargin)
    {
        dungeon.draw = script.Fn();
        dungeon.min_size = kMin;
        dungeon.max_size = kMax;
        dungeon.maximumRoomCount = rooms;
        dungeon.minimumRoomMargin = minimumRoomMargin;
        dungeon.roomMargin = roomMargin;
    }

    // Back to the platform's draws, for the shuffle after a scripted layout.
    void EndScript()
    {
        // Leftover steps mean the generator drew less often than scripted. Together with the
        // failure on an unscripted draw, this pins the exact number of draws.
        EXPECT_TRUE(script.steps->empty()) << script.steps->size() << " scripted draws left";
        // Without this the shuffle in MakeSpawnList would ask the empty script and each of its
        // draws would count as a failure.
        dungeon.draw = [](int a, int b) { return Random::Range(a, b); };
    }

    // Bounds of 12 and 14 give rooms of 13 by 13. The margin draw(0, 5) returns 0 to 4, so
    // neighbouring rooms are 8 to 12 cells apart.
    void StageParameters(int rooms)
    {
        dungeon.min_size = 12;
        dungeon.max_size = 14;
        dungeon.maximumRoomCount = rooms;
        dungeon.minimumRoomMargin = 6;
        dungeon.roomMargin = 6;
    }

    // A cell can hold several tiles, for instance where the walls of two rooms overlap, so this
    // returns a list. The pointers lead into Dungeon::map and must not be kept across another
    // Generate or Reset.
    static std::vector<const MapTile*> TilesAt(int x, int y)
    {
        std::vector<const MapTile*> found;
        for (const auto& t : Dungeon::map) {
            if (t.x == x && t.y == y)
                found.push_back(&t);
        }
        return found;
    }

    // Finds room floor only; corridor floor has its own code and does not count. Returns null when
    // the cell has no room floor, so callers check before they read from it.
    static const MapTile* FloorAt(int x, int y)
    {
        for (const auto* t : TilesAt(x, y)) {
            if (t->type == MapTile::kFloor)
                return t;
        }
        return nullptr;
    }

    static int CountAt(int x, int y, int code)
    {
        auto tiles = TilesAt(x, y);
        return static_cast<int>(
            std::count_if(tiles.begin(), tiles.end(), [&](auto* t) { return t->type == code; }));
    }

    static int CountCode(int code)
    {
        return static_cast<int>(std::count_if(
            Dungeon::map.begin(), Dungeon::map.end(), [&](const MapTile& t) { return t.type == code; }));
    }
};

// Collects the sides over many seeds and compares the whole set, so the test fails on an
// unexpected side as well as on one that never turns up. With bounds 12 and 14 the draw can be 12
// or 13, and both must give 13.
TEST_F(DungeonTest, OddSizeDrawKeepsToOddSidesWithinTheBounds)
{
    struct Case {
        int lo;
        int hi;
        std::set<int> sides;
    };
    for (const Case& c : { Case { 12, 14, { 13 } }, Case { 5, 10, { 5, 7, 9 } } }) {
        std::set<int> seen;
        // Forty layouts of up to six rooms supply enough draws for each expected side to appear at
        // least once.
        for (uint64_t seed = 1; seed <= 40; ++seed) {
            Random::InitState(seed);
            dungeon.min_size = c.lo;
            dungeon.max_size = c.hi;
            dungeon.maximumRoomCount = 6;
            ASSERT_TRUE(dungeon.Generate());
            for (const auto& r : Dungeon::rooms) {
                seen.insert(r->w);
                seen.insert(r->h);
            }
        }
        EXPECT_EQ(seen, c.sides) << "bounds " << c.lo << ".." << c.hi;
    }
}

// Pins the order of the tile list, which MakeSpawnList follows before it shuffles. A change in
// that order would change the slots a given seed produces.
TEST_F(DungeonTest, SingleRoomListsCornersBeforeFloorsThenTheWallRuns)
{
    UseScript(1, 0, 3);
    // A first room takes just two draws, width and height. It has no neighbour to be placed
    // against, so there is no label or margin draw.
    script.Add({ Size(5), Size(5) });
    ASSERT_TRUE(dungeon.Generate());
    EndScript();

    ASSERT_EQ(Dungeon::rooms.size(), 1u);
    // With one room the start and the goal are the same room, so later just one centre cell is
    // kept out of the slots.
    EXPECT_EQ(Dungeon::startRoom, Dungeon::goalRoom);
    EXPECT_EQ(Dungeon::rooms[0]->connectedTo, nullptr);
    // A 5 by 5 floor has 25 cells, one corner tile at each of its four corners, and four walls of
    // 5 tiles.
    ASSERT_EQ(Dungeon::map.size(), 25u + 4u + 20u);

    struct Entry {
        // Position in Dungeon::map. The left column takes entries 0 to 6, five floors and two
        // corners, so cell (1, 2) sits at 7 + 2 = 9. The right column starts at 22 with its lower
        // corner.
        size_t index;
        int code;
        int x;
        int y;
        const char* edge;
    };
    // Column by column from the left, rows bottom to top; a corner comes just before the floor
    // cell it belongs to, and the side marks of a corner cell give way to "w" and "e".
    const Entry expected[] = {
        { 0, 4, -1, -1, "" },
        { 1, 1, 0, 0, "w" },
        { 2, 1, 0, 1, "w" },
        { 5, 5, -1, 5, "" },
        { 6, 1, 0, 4, "w" },
        { 7, 1, 1, 0, "s" },
        { 9, 1, 1, 2, "" },
        { 11, 1, 1, 4, "n" },
        { 22, 7, 5, -1, "" },
        { 23, 1, 4, 0, "e" },
        { 25, 1, 4, 2, "e" },
        { 27, 6, 5, 5, "" },
        { 28, 1, 4, 4, "e" },
    };
    for (const Entry& e : expected) {
        const MapTile& t = Dungeon::map[e.index];
        EXPECT_EQ(std::tie(t.type, t.x, t.y), std::tie(e.code, e.x, e.y)) << "entry " << e.index;
        EXPECT_EQ(t.edgeLocation, e.edge) << "entry " << e.index;
        EXPECT_EQ(t.isEdge, std::string(e.edge) != "") << "entry " << e.index;
        EXPECT_EQ(t.room, Dungeon::rooms[0].get());
    }

    // Left side up, bottom side rightwards, right side up, top side rightwards.
    struct Run {
        int code;
        // Start cell and step of one wall. The run from (-1, 0) with step (0, 1) covers (-1, 0) to
        // (-1, 4), which leaves the corner cells out.
        int x0, y0, dx, dy;
    };
    const Run runs[] = { { 11, -1, 0, 0, 1 }, { 10, 0, -1, 1, 0 }, { 9, 5, 0, 0, 1 }, { 8, 0, 5, 1, 0 } };
    // The 25 floors and 4 corners occupy entries 0 to 28, so the walls follow from 29 to 48.
    size_t index = 29;
    for (const Run& run : runs) {
        for (int i = 0; i < 5; ++i, ++index) {
            const MapTile& t = Dungeon::map[index];
            EXPECT_EQ(std::tie(t.type, t.x, t.y),
                std::make_tuple(run.code, run.x0 + run.dx * i, run.y0 + run.dy * i))
                << "entry " << index;
            EXPECT_TRUE(t.isWall());
        }
    }

    auto slots = dungeon.MakeSpawnList();
    EXPECT_EQ(slots.size(), 24u) << "every floor cell but the centre";
    for (const auto& s : slots) {
        EXPECT_FALSE(s.x == 2 && s.y == 2) << "the centre of the start room is never a slot";
        EXPECT_FALSE(s.byCorridor);
        // The middle slot lies one cell right of and one above the centre. In a 5 by 5 room at (0,
        // 0) the centre is (2, 2) and the middle slot is (3, 3), so it remains available although
        // the centre is left out.
        EXPECT_EQ(s.inTheMiddle, s.x == 3 && s.y == 3);
    }
}

// Runs with the default sizes and margins, so the expected slot count comes from the room that was
// actually generated.
TEST_F(DungeonTest, OneRoomDigsNoCorridor)
{
    Random::InitState(7);
    dungeon.maximumRoomCount = 1;
    ASSERT_TRUE(dungeon.Generate());
    for (const auto& t : Dungeon::map)
        EXPECT_TRUE(t.type == MapTile::kFloor || t.isWall() || t.isCorner()) << "code " << t.type;
    auto slots = dungeon.MakeSpawnList();
    const auto& r = *Dungeon::rooms[0];
    EXPECT_EQ(static_cast<int>(slots.size()), r.w * r.h - 1);
}

// A corner cell lies on two sides at once. The test pins which side mark it keeps, in layouts
// where corridors have also been dug.
TEST_F(DungeonTest, CornerFloorCellsReadWestOrEast)
{
    for (uint64_t seed = 1; seed <= 10; ++seed) {
        Random::InitState(seed);
        dungeon.maximumRoomCount = 5;
        ASSERT_TRUE(dungeon.Generate());
        for (const auto& r : Dungeon::rooms) {
            // The position of a room is its lower left floor cell, so the last column is x + w - 1
            // and the last row y + h - 1.
            const int right = r->x + r->w - 1;
            const int top = r->y + r->h - 1;
            const std::pair<Cell, const char*> corners[] = { { { r->x, r->y }, "w" }, { { r->x, top }, "w" },
                { { right, r->y }, "e" }, { { right, top }, "e" } };
            for (const auto& [cell, edge] : corners) {
                const MapTile* floor = FloorAt(cell.first, cell.second);
                ASSERT_NE(floor, nullptr);
                EXPECT_EQ(floor->edgeLocation, edge);
            }
        }
    }
}

TEST_F(DungeonTest, RoomsFormATreeWithoutTouching)
{
    for (uint64_t seed = 1; seed <= 60; ++seed) {
        Random::InitState(seed);
        // Odd seeds ask for 2 to 8 stage rooms. Even seeds change just the count to 12 and keep
        // the sizes and margins left in the fixture by the seed before.
        if (seed % 2)
            StageParameters(2 + static_cast<int>(seed % 7));
        else
            dungeon.maximumRoomCount = 12;
        ASSERT_TRUE(dungeon.Generate());
        const auto& rooms = Dungeon::rooms;
        ASSERT_FALSE(rooms.empty());
        EXPECT_EQ(Dungeon::startRoom, rooms.front());
        EXPECT_EQ(Dungeon::goalRoom, rooms.back());
        EXPECT_EQ(rooms[0]->connectedTo, nullptr);
        for (size_t i = 0; i < rooms.size(); ++i) {
            EXPECT_EQ(rooms[i]->room_id, static_cast<int>(i));
            if (i > 0) {
                ASSERT_NE(rooms[i]->connectedTo, nullptr) << "seed " << seed << " room " << i;
                // Each link leads to a lower id, so following connectedTo from any room must end
                // at room 0. That rules out cycles and cut-off groups.
                EXPECT_LT(rooms[i]->connectedTo->room_id, rooms[i]->room_id);
                // The link must refer to the very object in the list, not to an equal copy, or
                // changes to the room would not be seen through it.
                EXPECT_EQ(rooms[rooms[i]->connectedTo->room_id], rooms[i]->connectedTo);
            }
            for (size_t j = 0; j < i; ++j) {
                const Room& a = *rooms[i];
                const Room& b = *rooms[j];
                // The comparison is strict because x + w is the first column past the floor. With
                // one room at 0 and width 5, another at 5 touches it, while one at 6 leaves a
                // clear column.
                const bool apart = a.x > b.x + b.w || b.x > a.x + a.w || a.y > b.y + b.h || b.y > a.y + a.h;
                EXPECT_TRUE(apart) << "seed " << seed << ": rooms " << i << " and " << j << " touch";
            }
        }
    }
}

TEST_F(DungeonTest, DoesCollideCountsTouching)
{
    auto room = [](int x, int y, int w, int h) {
        Room r;
        r.x = x;
        r.y = y;
        r.w = w;
        r.h = h;
        return r;
    };
    // DoesCollide compares against the static room list, so the test puts one room there directly
    // instead of generating a layout.
    Dungeon::rooms.push_back(std::make_shared<Room>(room(0, 0, 5, 5)));
    struct Case {
        Room r;
        bool collides;
    };
    // Cases come in pairs on either side of the limit. A 3 by 3 room at (-4, -4) ends before -1
    // and is clear, while at (-3, -3) it ends at 0, where the placed room begins.
    const Case cases[] = {
        { room(6, 0, 5, 5), false }, // one clear column between the floors
        { room(5, 0, 5, 5), true }, // floors side by side
        { room(0, 6, 3, 3), false }, { room(0, 5, 3, 3), true }, { room(-4, -4, 3, 3), false },
        { room(-3, -3, 3, 3), true }, // corners meet
        { room(1, 1, 1, 1), true }, // inside
    };
    for (const Case& c : cases)
        EXPECT_EQ(dungeon.DoesCollide(c.r), c.collides)
            << c.r.x << "," << c.r.y << " " << c.r.w << "x" << c.r.h;
}

TEST_F(DungeonTest, FourthCollisionMarksTheAnchorDeadEndAndKeepsTheLabel)
{
    // Sizes 5, gap 3: rooms sit on a lattice of 8 cells. Collisions 1 to 4 are spread over
    // three placements, so only a counter that survives placements reaches 4.
    UseScript(5, 1, 2);
    // Queues the draws of one placement in the order the generator makes them: the label or
    // labels, the margin, the width and the height. Size and margin are drawn for a placement that
    // collides too, so failed attempts need the same steps.
    auto attempt = [&](std::initializer_list<int> labels) {
        for (int l : labels)
            script.Add({ Label(l) });
        // A margin draw of 0 with minimumRoomMargin 1 gives the gap of 3, and 5 + 3 is the lattice
        // step of 8.
        script.Add({ Margin(2), Size(5), Size(5) });
    };
    script.Add({ Size(5), Size(5) }); // room 0 at (0, 0)
    attempt({ Y }); // room 1 at (8, 0)
    attempt({ NegY }); // back onto room 0: collision 1
    attempt({ X }); // room 2 at (8, 8)
    attempt({ NegX }); // onto room 1: collision 2
    attempt({ NegY }); // room 3 at (0, 8)
    attempt({ NegX }); // onto room 0: collision 3
    attempt({ NegX, Y }); // "-x" was the label just tried, so it is drawn again; onto room 2: collision 4
    attempt({}); // no label draw: "y" again, from room 2, the newest room that is not a dead end
    ASSERT_TRUE(dungeon.Generate());
    EndScript();

    const auto& rooms = Dungeon::rooms;
    ASSERT_EQ(rooms.size(), 5u);
    const Cell at[] = { { 0, 0 }, { 8, 0 }, { 8, 8 }, { 0, 8 }, { 16, 8 } };
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(Cell(rooms[i]->x, rooms[i]->y), at[i]) << "room " << i;
    // Room 3 was the anchor when the count reached 4. Of the four collisions just the last two
    // happened from it, the first two having come from rooms 1 and 2.
    EXPECT_TRUE(rooms[3]->dead_end);
    for (size_t i : { 0, 1, 2, 4 })
        EXPECT_FALSE(rooms[i]->dead_end) << "room " << i;
    // Placement fell back from dead room 3 to room 2, so the last two rooms hang from the same
    // parent.
    EXPECT_EQ(rooms[4]->connectedTo, rooms[2]);
    EXPECT_EQ(rooms[3]->connectedTo, rooms[2]);
}

TEST_F(DungeonTest, EveryRoomADeadEndStopsWithTheLayoutSoFar)
{
    // A gap of 0 makes every new room touch its anchor.
    UseScript(4, -2, 1);
    // After the first room come four attempts, one per direction, and each of them collides. The
    // fourth marks the one room as dead, and EndScript confirms that nothing is drawn after that.
    script.Add({ Size(5), Size(5) });
    for (int l : { Y, X, NegY, NegX })
        script.Add({ Label(l), Margin(1), Size(5), Size(5) });
    // Stopping early still counts as success: the call returns true with one room placed out of
    // the four requested.
    ASSERT_TRUE(dungeon.Generate());
    EndScript();
    ASSERT_EQ(Dungeon::rooms.size(), 1u);
    EXPECT_TRUE(Dungeon::rooms[0]->dead_end);
    EXPECT_EQ(Dungeon::goalRoom, Dungeon::startRoom);
    // The message must appear exactly once, so the generator has to leave its loop instead of
    // reporting the same state again for each room still wanted.
    EXPECT_EQ(
        std::count_if(Log::Lines().begin(), Log::Lines().end(),
            [](const std::string& l) { return l.starts_with("Dungeon: every placed room is a dead end"); }),
        1);
}

// One two-room layout with the corridor it must produce. The first group of fields feeds the
// script and the parameters, and the rest is the expected result.
struct CorridorCase {
    // Becomes part of the test's name, so it has to be unique and made of letters and digits.
    const char* name;
    int label;
    int w0, h0, w1, h1;
    // With the margin draw fixed at 0 the gap is this value plus 2, so 1 gives three free cells
    // and -1 gives one.
    int minimumRoomMargin;
    bool horizontal;
    int line; // the row of a horizontal corridor, the column of a vertical one
    int from, to; // corridor cells outside the floors, along the corridor
    std::vector<Cell> doors;
    // Expected on both doors of the corridor: 4 when the new room lies to the right, 2 to the
    // left, 3 above and 1 below.
    int direction;
    std::vector<Cell> inside; // floor cells just inside the doors
};

class DungeonCorridorTest : public DungeonTest, public ::testing::WithParamInterface<CorridorCase> { };

// Checks one corridor from several sides: its floor cells, the doors, the walls beside it, the
// room walls it removed, the marked floor cells and the door slots made from it.
TEST_P(DungeonCorridorTest, DigsAStraightCorridorWithADoorInEachWall)
{
    const CorridorCase& c = GetParam();
    UseScript(2, c.minimumRoomMargin, 2);
    // The order matters: both sides of room 0, then label, margin and both sides of room 1.
    script.Add({ Size(c.w0), Size(c.h0), Label(c.label), Margin(2), Size(c.w1), Size(c.h1) });
    ASSERT_TRUE(dungeon.Generate());
    EndScript();

    // Turns a position along the corridor into a cell, so the same checks serve horizontal and
    // vertical corridors.
    auto cell = [&](int along) { return c.horizontal ? Cell(along, c.line) : Cell(c.line, along); };
    auto isDoorCell = [&](Cell p) { return std::find(c.doors.begin(), c.doors.end(), p) != c.doors.end(); };

    std::set<Cell> corridor;
    for (const auto& t : Dungeon::map) {
        if (t.type != MapTile::kCorridorFloor)
            continue;
        // The insert fails on a cell already present, which exposes duplicate floor tiles that the
        // set comparison further down would hide.
        EXPECT_TRUE(corridor.insert({ t.x, t.y }).second) << "two corridor floors at " << t.x << "," << t.y;
        EXPECT_EQ(t.room, nullptr);
        EXPECT_EQ(t.isDoor, isDoorCell({ t.x, t.y })) << t.x << "," << t.y;
        EXPECT_EQ(t.doorDirection, t.isDoor ? c.direction : 0);
    }
    std::set<Cell> expected;
    for (int a = c.from; a <= c.to; ++a)
        expected.insert(cell(a));
    EXPECT_EQ(corridor, expected);

    int sideWalls = 0;
    for (int a = c.from; a <= c.to; ++a) {
        const Cell p = cell(a);
        for (const auto* t : TilesAt(p.first, p.second))
            EXPECT_FALSE(t->isWall())
                << "a room wall is left in the corridor at " << p.first << "," << p.second;
        // A door cell lies in the line of a room wall, so its neighbours are room walls and it
        // gets no corridor walls of its own.
        if (isDoorCell(p))
            continue;
        if (c.horizontal) {
            EXPECT_EQ(CountAt(p.first, p.second + 1, MapTile::kCorridorWallTop), 1);
            EXPECT_EQ(CountAt(p.first, p.second - 1, MapTile::kCorridorWallBottom), 1);
        } else {
            EXPECT_EQ(CountAt(p.first + 1, p.second, MapTile::kCorridorWallRight), 1);
            EXPECT_EQ(CountAt(p.first - 1, p.second, MapTile::kCorridorWallLeft), 1);
        }
        sideWalls += 2;
    }
    // Counting over the whole map catches corridor walls in places the loop above did not look. In
    // the case with cells 5 to 7 and doors at 5 and 7, just cell 6 has walls, so the total is 2.
    const int corridorWalls = static_cast<int>(std::count_if(
        Dungeon::map.begin(), Dungeon::map.end(), [](const MapTile& t) { return t.isCorridorWall(); }));
    EXPECT_EQ(corridorWalls, sideWalls) << "the doors stand between room walls";

    // A room has as many wall tiles as its perimeter, corners not included. Rooms of 5 by 5 and 7
    // by 7 give 20 + 28 = 48, and 46 remain once the corridor has opened one tile in each.
    const int ringOf = 2 * (c.w0 + c.h0) + 2 * (c.w1 + c.h1);
    const int walls = static_cast<int>(
        std::count_if(Dungeon::map.begin(), Dungeon::map.end(), [](const MapTile& t) { return t.isWall(); }));
    EXPECT_EQ(walls, ringOf - 2) << "each crossed room wall is removed";

    // Just the floor cells next to a door may carry byCorridor. ServeOption passes over such
    // cells, so a wider mark would cost spawn places and a missing one could block the entrance.
    std::set<Cell> marked;
    for (const auto& t : Dungeon::map) {
        if (t.type == MapTile::kFloor && t.byCorridor)
            marked.insert({ t.x, t.y });
    }
    EXPECT_EQ(marked, std::set<Cell>(c.inside.begin(), c.inside.end()));

    // The script is finished here, so the shuffle uses the platform's draws. The results go into a
    // set because the order of the slots is random.
    auto slots = dungeon.MakeSpawnList();
    std::set<Cell> doorSlots;
    for (const auto& s : slots) {
        if (s.asDoor != 0) {
            EXPECT_EQ(s.asDoor, c.direction);
            EXPECT_TRUE(s.byCorridor);
            EXPECT_EQ(s.room, nullptr);
            doorSlots.insert({ s.x, s.y });
        }
    }
    EXPECT_EQ(doorSlots, std::set<Cell>(c.doors.begin(), c.doors.end()));
}

// Room 0 at (0, 0); with a gap of 3 the new room starts 3 cells past room 0's floor.
INSTANTIATE_TEST_SUITE_P(Layouts, DungeonCorridorTest,
    ::testing::Values(
        // The taller new room: the corridor keeps to the anchor's centre row.
        CorridorCase { "RightOfAnchor", Y, 5, 5, 7, 7, 1, true, 2, 5, 7, { { 5, 2 }, { 7, 2 } }, 4,
            { { 4, 2 }, { 8, 2 } } },
        // The shorter new room: the corridor moves to its centre row.
        CorridorCase { "LeftOfAnchor", NegY, 7, 7, 5, 5, 1, true, 2, -3, -1, { { -1, 2 }, { -3, 2 } }, 2,
            { { 0, 2 }, { -4, 2 } } },
        CorridorCase { "AboveAnchor", X, 5, 5, 7, 5, 1, false, 2, 5, 7, { { 2, 5 }, { 2, 7 } }, 3,
            { { 2, 4 }, { 2, 8 } } },
        CorridorCase { "BelowAnchor", NegX, 7, 7, 5, 5, 1, false, 2, -3, -1, { { 2, -1 }, { 2, -3 } }, 1,
            { { 2, 0 }, { 2, -4 } } },
        // One cell apart the two walls share a cell: both go, one door stays.
        CorridorCase {
            "SharedWall", Y, 5, 5, 5, 5, -1, true, 2, 5, 5, { { 5, 2 } }, 4, { { 4, 2 }, { 6, 2 } } }),
    [](const auto& test) { return std::string(test.param.name); });

// Stage rooms have equal sides, so neighbours placed to the right share the anchor's row and the
// corridor must fill each column between the two floors.
TEST_F(DungeonTest, StageRoomsRightOfEachOtherMeetOnTheSharedCentreRow)
{
    std::set<int> gaps;
    for (uint64_t seed = 1; seed <= 200; ++seed) {
        Random::InitState(seed);
        StageParameters(2);
        ASSERT_TRUE(dungeon.Generate());
        const Room& a = *Dungeon::rooms[0];
        const Room& r = *Dungeon::rooms[1];
        // Equal rooms above or below have the same x and those to the left a smaller one, so this
        // keeps just the layouts with the new room on the right.
        if (r.x <= a.x)
            continue;
        const int between = r.x - (a.x + a.w);
        gaps.insert(between);
        EXPECT_EQ(r.y, a.y);
        const int row = a.CentreY();

        std::vector<int> xs;
        for (const auto& t : Dungeon::map) {
            if (t.type == MapTile::kCorridorFloor) {
                EXPECT_EQ(t.y, row);
                xs.push_back(t.x);
            }
        }
        std::sort(xs.begin(), xs.end());
        // One corridor cell per free column; together with the two end checks below it means the
        // corridor reaches both floors without overlap. It also stops the test before front and
        // back are read from an empty list.
        ASSERT_EQ(static_cast<int>(xs.size()), between) << "seed " << seed;
        EXPECT_EQ(xs.front(), a.x + a.w);
        EXPECT_EQ(xs.back(), r.x - 1);

        auto slots = dungeon.MakeSpawnList();
        std::vector<Cell> doors;
        for (const auto& s : slots) {
            if (s.asDoor) {
                EXPECT_EQ(s.asDoor, 4);
                doors.push_back({ s.x, s.y });
            }
        }
        // The slots come shuffled, so the doors are sorted before they are compared from left to
        // right.
        std::sort(doors.begin(), doors.end());
        EXPECT_EQ(doors, (std::vector<Cell> { { a.x + a.w, row }, { r.x - 1, row } })) << "seed " << seed;
    }
    // The gap is 6 + 2 plus a margin draw of 0 to 4. Comparing the whole set shows that both ends
    // of that range occur and nothing lies beyond them.
    EXPECT_EQ(gaps, (std::set<int> { 8, 9, 10, 11, 12 }));
}

TEST_F(DungeonTest, SameSeedGivesTheSameLayout)
{
    // Reseeds first and then uses one random stream for the layout and the shuffle, so the slot
    // order is compared too. The second run starts on top of the first one's layout, which would
    // reveal any state that leaks between calls.
    auto snapshot = [&] {
        Random::InitState(99);
        StageParameters(8);
        EXPECT_TRUE(dungeon.Generate());
        std::vector<std::tuple<int, int, int, bool, int, bool>> tiles;
        for (const auto& t : Dungeon::map)
            tiles.emplace_back(t.type, t.x, t.y, t.isDoor, t.doorDirection, t.byCorridor);
        std::vector<Cell> slots;
        for (const auto& s : dungeon.MakeSpawnList())
            slots.emplace_back(s.x, s.y);
        return std::make_pair(tiles, slots);
    };
    EXPECT_EQ(snapshot(), snapshot());
}

// Rooms strung a thousand cells apart leave the box around the layout almost empty; the corridor
// digger must still dig every corridor, with no wall left in it, without holding a cell for each
// of the box's hundreds of millions of cells. (Corridors this long may cross each other.)
TEST_F(DungeonTest, FarFlungRoomsStillGetTheirCorridors)
{
    Random::InitState(5);
    dungeon.maximumRoomCount = 60;
    dungeon.min_size = 1;
    dungeon.max_size = 3;
    // The two margins give gaps of 1002 to 2000 cells between linked rooms.
    dungeon.minimumRoomMargin = 1000;
    dungeon.roomMargin = 1000;
    ASSERT_TRUE(dungeon.Generate());
    // Starting from 0 is correct because the first room stands at (0, 0), so the box around the
    // layout contains the origin.
    int minX = 0, maxX = 0, minY = 0, maxY = 0;
    std::set<Cell> corridor;
    for (const auto& t : Dungeon::map) {
        minX = std::min(minX, t.x);
        maxX = std::max(maxX, t.x);
        minY = std::min(minY, t.y);
        maxY = std::max(maxY, t.y);
        if (t.type == MapTile::kCorridorFloor)
            corridor.insert({ t.x, t.y });
    }
    // Guards the premise of the test: the box must hold more than 16 cells per tile. The product
    // is taken in 64 bits, since a box of 50000 by 50000 already has 2500000000 cells, too many
    // for a 32-bit int.
    ASSERT_GT(static_cast<long long>(maxX - minX) * (maxY - minY),
        16LL * static_cast<long long>(Dungeon::map.size()))
        << "the layout is not sparse enough to show the fault";
    // A single corridor here is at least 1002 cells long, so one that was dug in full is enough to
    // pass this check.
    EXPECT_GT(corridor.size(), 1000u);
    // Walls are indexed by cell once, because searching the whole map for each of the many
    // corridor cells would be slow.
    std::map<Cell, int> wallsAt;
    for (const auto& t : Dungeon::map) {
        if (t.isWall())
            ++wallsAt[{ t.x, t.y }];
    }
    for (const Cell& c : corridor)
        EXPECT_EQ(wallsAt.count(c), 0u)
            << "a room wall is left in the corridor at " << c.first << "," << c.second;
}

TEST_F(DungeonTest, BadParametersKeepThePreviousLayout)
{
    dungeon.maximumRoomCount = 3;
    ASSERT_TRUE(dungeon.Generate());
    // A copy of the list, but of pointers to the same rooms. The comparison below therefore
    // demands that the old room objects are still in place, not just rooms that look alike.
    const auto rooms = Dungeon::rooms;
    const size_t tiles = Dungeon::map.size();

    struct Case {
        const char* name;
        int count, lo, hi, minMargin, margin;
        const char* log;
    };
    // Each row breaks one rule and keeps the other values acceptable, so the expected log text
    // shows which check refused it. The cell limit needs its own row: sides up to 991 are accepted
    // singly, but two such rooms come to 1964162 cells.
    const Case cases[] = {
        { "no rooms", 0, 5, 10, 0, 3, "Dungeon: maximumRoomCount 0 is outside" },
        { "too many rooms", 1001, 5, 10, 0, 3, "Dungeon: maximumRoomCount 1001 is outside" },
        { "empty rooms", 3, 0, 0, 0, 3, "Dungeon: room size bounds 0..0" },
        { "negative size", 3, -5, 10, 0, 3, "Dungeon: room size bounds -5..10" },
        { "huge rooms", 3, 5, 100000, 0, 3, "Dungeon: room size bounds 5..100000" },
        { "too many cells", 2, 900, 990, 0, 3, "Dungeon: 2 rooms of up to 991 x 991 cells" },
        { "huge margin", 3, 5, 10, 0, 2000000000, "Dungeon: room margins 0 and 2000000000" },
    };
    // The log is cleared and all five parameters are set on each pass, so no case can pass on a
    // message or value left by an earlier one.
    for (const Case& c : cases) {
        Log::ClearLines();
        dungeon.maximumRoomCount = c.count;
        dungeon.min_size = c.lo;
        dungeon.max_size = c.hi;
        dungeon.minimumRoomMargin = c.minMargin;
        dungeon.roomMargin = c.margin;
        EXPECT_FALSE(dungeon.Generate()) << c.name;
        EXPECT_TRUE(Log::Contains(c.log)) << c.name;
        EXPECT_EQ(Dungeon::rooms, rooms) << c.name;
        EXPECT_EQ(Dungeon::map.size(), tiles) << c.name;
    }
}

// Spawn slots and their choice, on a fixed three-room layout.
class DungeonSlotTest : public DungeonTest {
protected:
    // Tests keep pointers to elements of this list, so it must not grow or be reassigned while
    // they are in use.
    std::vector<SpawnList> slots;

    void SetUp() override
    {
        // The base class has to run first: it resets the layout and sets its own seed, which the
        // next line then replaces.
        DungeonTest::SetUp();
        Random::InitState(4242);
        dungeon.maximumRoomCount = 3;
        ASSERT_TRUE(dungeon.Generate());
        // Later tests use room ids up to 2 and counts that follow from three rooms. A fatal
        // failure here keeps the test body from running on another layout.
        ASSERT_EQ(Dungeon::rooms.size(), 3u);
        slots = dungeon.MakeSpawnList();
    }

    // Matches the two cells that MakeSpawnList leaves out, the centres of the start room and the
    // goal room.
    static bool IsStartOrGoalCentre(const SpawnList& s)
    {
        return (s.x == Dungeon::startRoom->CentreX() && s.y == Dungeon::startRoom->CentreY())
            || (s.x == Dungeon::goalRoom->CentreX() && s.y == Dungeon::goalRoom->CentreY());
    }
};

TEST_F(DungeonSlotTest, SlotsCopyTheirFloorAndDoorTiles)
{
    int floors = 0;
    int doors = 0;
    for (const auto& t : Dungeon::map) {
        floors += t.type == MapTile::kFloor;
        doors += t.isDoor;
    }
    // Three rooms in a tree have two corridors, each with a door at both ends.
    EXPECT_EQ(doors, 4);
    // Start and goal are different rooms here, so two centres are missing from the floor cells,
    // while each door adds a slot.
    ASSERT_EQ(static_cast<int>(slots.size()), floors - 2 + doors);

    std::map<const Room*, int> middles;
    for (const auto& s : slots) {
        EXPECT_FALSE(IsStartOrGoalCentre(s));
        // Door slots come from corridor floor, where FloorAt would find nothing, so they are done
        // before the lookup.
        if (s.asDoor) {
            EXPECT_TRUE(s.byCorridor);
            continue;
        }
        const MapTile* floor = FloorAt(s.x, s.y);
        ASSERT_NE(floor, nullptr);
        EXPECT_EQ(s.byWall, floor->isEdge);
        EXPECT_EQ(s.wallLocation, floor->edgeLocation);
        EXPECT_EQ(s.byCorridor, floor->byCorridor);
        EXPECT_EQ(s.room, floor->room);
        if (s.inTheMiddle) {
            ++middles[s.room];
            EXPECT_EQ(Cell(s.x, s.y), Cell(s.room->CentreX() + 1, s.room->CentreY() + 1));
        }
    }
    EXPECT_EQ(middles.size(), 3u);
    for (const auto& [room, count] : middles)
        EXPECT_EQ(count, 1);
}

TEST_F(DungeonSlotTest, ShuffleSwapsEachSlotWithOneAtOrAfterIt)
{
    // Drawing i itself everywhere leaves the tile list's order.
    dungeon.draw = [](int a, int) { return a; };
    auto inOrder = dungeon.MakeSpawnList();
    // Walks the tile list and the slots in step: next moves on just for tiles that should have
    // become slots. The final comparison with the size catches extra slots at the end.
    size_t next = 0;
    for (const auto& t : Dungeon::map) {
        const bool centre = (t.x == Dungeon::startRoom->CentreX() && t.y == Dungeon::startRoom->CentreY())
            || (t.x == Dungeon::goalRoom->CentreX() && t.y == Dungeon::goalRoom->CentreY());
        if ((t.type == MapTile::kFloor && !centre) || t.isDoor) {
            ASSERT_LT(next, inOrder.size());
            EXPECT_EQ(Cell(inOrder[next].x, inOrder[next].y), Cell(t.x, t.y));
            ++next;
        }
    }
    EXPECT_EQ(next, inOrder.size());

    // Drawing the last slot everywhere rotates the list: slot i ends up holding slot i - 1, and
    // the first slot holds the last one.
    dungeon.draw = [](int, int b) { return b - 1; };
    // Each call builds the list anew from the tiles, so the earlier call has no effect. With slots
    // A B C D, swapping each position with the last gives D B C A, then D A C B, then D A B C.
    auto rotated = dungeon.MakeSpawnList();
    ASSERT_EQ(rotated.size(), inOrder.size());
    EXPECT_EQ(Cell(rotated[0].x, rotated[0].y), Cell(inOrder.back().x, inOrder.back().y));
    for (size_t i = 1; i < rotated.size(); ++i)
        ASSERT_EQ(Cell(rotated[i].x, rotated[i].y), Cell(inOrder[i - 1].x, inOrder[i - 1].y)) << i;
}

TEST_F(DungeonSlotTest, OptionsTakeTheFirstEligibleSlotsInListOrder)
{
    struct Case {
        const char* name;
        SpawnOption option;
        // A plain function pointer, so the conditions in the table must be lambdas that capture
        // nothing.
        bool (*fits)(const SpawnList&);
    };
    // Equal minimum and maximum make the drawn count exactly 4, so the expected result does not
    // depend on the seed.
    auto option = [](bool byWall, bool middle, int room) {
        SpawnOption o;
        o.minSpawnCount = 4;
        o.maxSpawnCount = 4;
        o.spawnByWall = byWall;
        o.spawmInTheMiddle = middle;
        o.spawnRoom = room;
        return o;
    };
    const Case cases[] = {
        { "any", option(false, false, 0), [](const SpawnList&) { return true; } },
        { "by wall", option(true, false, 0), [](const SpawnList& s) { return s.byWall; } },
        { "middle", option(false, true, 0), [](const SpawnList& s) { return s.inTheMiddle; } },
        { "wall wins over middle", option(true, true, 0), [](const SpawnList& s) { return s.byWall; } },
        { "room 1", option(false, false, 1),
            [](const SpawnList& s) { return s.room && s.room->room_id == 1; } },
        { "room 2 by wall", option(true, false, 2),
            [](const SpawnList& s) { return s.room && s.room->room_id == 2 && s.byWall; } },
        { "room 1 ignores middle", option(false, true, 1),
            [](const SpawnList& s) { return s.room && s.room->room_id == 1; } },
        { "room above the count", option(false, false, 4), [](const SpawnList&) { return true; } },
    };
    for (const Case& c : cases) {
        // Serving an option marks slots as taken, so each case works on its own copy. The option
        // is copied as well, because ServeOption may change its room.
        auto fresh = slots;
        SpawnOption o = c.option;
        std::vector<const SpawnList*> created;
        const int placed = dungeon.ServeOption(o, fresh, 3, [&](SpawnList& s) { created.push_back(&s); });

        std::vector<const SpawnList*> expected;
        for (const auto& s : fresh) {
            // Slots beside or in a corridor are refused for each kind of option, which keeps the
            // doorways free.
            if (!s.byCorridor && c.fits(s) && expected.size() < 4)
                expected.push_back(&s);
        }
        // Comparing addresses checks both which slots were used and the order in which they were
        // handed out.
        EXPECT_EQ(created, expected) << c.name;
        EXPECT_EQ(placed, static_cast<int>(expected.size())) << c.name;
        // The option for middle slots alone falls short of 4, because each of the three rooms has
        // one such slot. The call then places what it can and returns 3.
        EXPECT_EQ(placed, c.option.spawmInTheMiddle && !c.option.spawnByWall && !c.option.spawnRoom ? 3 : 4)
            << c.name;
        for (const auto* s : created)
            EXPECT_TRUE(s->spawnedObject) << c.name;
    }
}

// A spawnRoom of 0 means any room. The third argument is the room count that the wish is checked
// against, and ServeOption writes a change back into the option it is given.
TEST_F(DungeonSlotTest, RoomAboveTheCountBecomesAnyRoomForGood)
{
    SpawnOption o;
    o.minSpawnCount = 2;
    o.maxSpawnCount = 2;
    o.spawnRoom = 3;
    // Room ids run from 0 to 2 here, so a wish for room 3 passes the check against 3 but matches
    // no slot. The callback may be null; the later calls still count their placements.
    EXPECT_EQ(dungeon.ServeOption(o, slots, 3, nullptr), 0)
        << "room 3 is within a count of 3 but has no slots";
    EXPECT_EQ(o.spawnRoom, 3);
    // Now 3 exceeds the count of 2, so the room is rewritten to 0 and both placements succeed.
    EXPECT_EQ(dungeon.ServeOption(o, slots, 2, nullptr), 2);
    EXPECT_EQ(o.spawnRoom, 0);
    EXPECT_EQ(dungeon.ServeOption(o, slots, 3, nullptr), 2) << "the option stays an any-room option";
    EXPECT_EQ(o.spawnRoom, 0);
}

// Serves a small option, then one far larger than the layout, then the doors, all on the same
// list, to show that slots are shared out without overlap.
TEST_F(DungeonSlotTest, CountsBeyondTheFreeSlotsFillEveryFreeSlotOnce)
{
    SpawnOption first;
    first.minSpawnCount = 5;
    first.maxSpawnCount = 8;
    SpawnOption flood;
    flood.minSpawnCount = 1000000;
    // The maximum is exclusive, so this asks for exactly 1000000 slots, and the first option asks
    // for 5 to 7.
    flood.maxSpawnCount = 1000001;

    std::set<const SpawnList*> taken;
    auto create = [&](SpawnList& s) {
        EXPECT_TRUE(taken.insert(&s).second) << "slot given twice";
        EXPECT_FALSE(s.byCorridor);
        EXPECT_FALSE(IsStartOrGoalCentre(s));
    };
    const int a = dungeon.ServeOption(first, slots, 3, create);
    EXPECT_GE(a, 5);
    EXPECT_LT(a, 8);
    const int b = dungeon.ServeOption(flood, slots, 3, create);
    const auto free = std::count_if(slots.begin(), slots.end(), [](auto& s) { return !s.byCorridor; });
    // The second call takes just what the first left over, so the two results add up to the number
    // of slots away from corridors.
    EXPECT_EQ(a + b, free);

    std::vector<Cell> doors;
    // The doors are still available after the flood because their slots count as byCorridor, which
    // ServeOption skips.
    EXPECT_EQ(dungeon.ServeDoors(slots, [&](SpawnList& s) { doors.push_back({ s.x, s.y }); }), 4);
    std::vector<Cell> expected;
    for (const auto& s : slots) {
        if (s.asDoor)
            expected.push_back({ s.x, s.y });
        // Floor cells just inside a door are the ones left empty: they are too close to a corridor
        // for an option and are not doors themselves.
        EXPECT_EQ(s.spawnedObject, s.asDoor || !s.byCorridor);
    }
    EXPECT_EQ(doors, expected);
}

}
