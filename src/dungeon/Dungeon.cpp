/*
 * Generates a dungeon layout and hands out places in it. Generate checks the parameters, places
 * rooms one beside another, turns them into tiles and cuts corridors through their walls; these
 * steps share the lists rooms and map and must run in that order. MakeSpawnList then turns the
 * finished tiles into shuffled slots, which ServeOption and ServeDoors fill and mark as taken.
 * Random choices go through draw, whose upper bound has to be exclusive. Tiles and slots point to
 * rooms that the layout owns, so slots should be dropped before the next Reset.
 */
#include "dungeon/Dungeon.h"

#include "platform/Log.h"
#include "platform/ProcessState.h"
#include "platform/Random.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <unordered_map>
#include <utility>
#include <vector>

using Dungeon = DungeonBuilder::Dungeon;

namespace {
const bool registered = ProcessState::Register("DungeonBuilder::Dungeon", [] { Dungeon::Reset(); });

// Index into directions, or the marker that asks for a fresh label.
constexpr int kLabelSet = -1;
constexpr int kLabelUp = 0; // "x"
constexpr int kLabelRight = 1; // "y"
constexpr int kLabelLeft = 2; // "-y"
constexpr int kLabelDown = 3; // "-x"

// Stands for "no tile" where an index into map is expected, since 0 is a valid index.
constexpr size_t kNone = std::numeric_limits<size_t>::max();

int Sign(int v)
{
    return (v > 0) - (v < 0);
}

bool IsCentre(const Room* room, int x, int y)
{
    return room && x == room->CentreX() && y == room->CentreY();
}
}

Dungeon::Dungeon()
    : draw([](int a, int b) { return Random::Range(a, b); })
{
}

// Runs without an object, so the layout is shared by all Dungeon instances and clearing it clears
// it for each of them.
void Dungeon::Reset()
{
    map.clear();
    rooms.clear();
    startRoom.reset();
    goalRoom.reset();
}

MapTile Dungeon::createTile(int type, int x, int y, Room* room) const
{
    MapTile tile;
    tile.type = type;
    tile.x = x;
    tile.y = y;
    tile.room = room;
    return tile;
}

// Touching counts as a collision. A room at x = 0 with width 5 fills cells 0 to 4; on the same
// rows, one starting at x = 5 is refused and one at x = 6 is accepted.
bool Dungeon::DoesCollide(const Room& r) const
{
    for (const auto& p : rooms) {
        if (r.x + r.w >= p->x && r.x <= p->x + p->w && r.y + r.h >= p->y && r.y <= p->y + p->h)
            return true;
    }
    return false;
}

bool Dungeon::CheckParameters() const
{
    if (maximumRoomCount < 1 || maximumRoomCount > kMaxRoomCount) {
        Log::Error("Dungeon: maximumRoomCount {} is outside 1..{}, no layout generated", maximumRoomCount,
            kMaxRoomCount);
        return false;
    }
    if (min_size < 1 || max_size < 1 || min_size > kMaxRoomSide || max_size > kMaxRoomSide) {
        Log::Error("Dungeon: room size bounds {}..{} are outside 1..{}, no layout generated", min_size,
            max_size, kMaxRoomSide);
        return false;
    }
    // The extra 1 covers OddSize, which may raise an even draw. For 10 rooms with bounds up to 9
    // the estimate is 10 * 10 * 10 = 1000 cells. The product is taken in long long so that it
    // cannot overflow an int before it is compared.
    const long long side = std::max(min_size, max_size) + 1;
    if (static_cast<long long>(maximumRoomCount) * side * side > kMaxFloorCells) {
        Log::Error(
            "Dungeon: {} rooms of up to {} x {} cells are more than {} floor cells, no layout generated",
            maximumRoomCount, side, side, kMaxFloorCells);
        return false;
    }
    if (std::abs(minimumRoomMargin) > kMaxMargin || std::abs(roomMargin) > kMaxMargin) {
        Log::Error("Dungeon: room margins {} and {} are outside -{}..{}, no layout generated",
            minimumRoomMargin, roomMargin, kMaxMargin, kMaxMargin);
        return false;
    }
    return true;
}

// The check comes before Reset, so rejected parameters leave the previous layout in place.
bool Dungeon::Generate()
{
    if (!CheckParameters())
        return false;
    Reset();
    PlaceRooms();
    // There is at least one room, because the count is at least 1 and the first room is placed
    // without a collision test. If it stays the only one, start and goal are the same room.
    startRoom = rooms.front();
    goalRoom = rooms.back();
    BuildRoomTiles();
    DigCorridors();
    Log::Debug("Dungeon: {} rooms, {} tiles", rooms.size(), map.size());
    return true;
}

// An odd side has a middle cell: a draw of 6 becomes 7, with three cells on either side of the
// centre.
int Dungeon::OddSize()
{
    int n = draw(min_size, max_size);
    if (n % 2 == 0)
        n += 1;
    return n;
}

void Dungeon::PlaceRooms()
{
    int label = kLabelSet;
    int previous = kLabelSet;
    // Deliberately not reset when a room is placed: failures pile up across placements until
    // one of them marks a dead end.
    int collisions = 0;
    int i = 0;
    while (i < maximumRoomCount) {
        auto room = std::make_shared<Room>();
        if (rooms.empty()) {
            room->w = OddSize();
            room->h = OddSize();
        } else {
            std::shared_ptr<Room> anchor;
            // The newest room that is not a dead end is the anchor, so the rooms form a chain that
            // branches off further back only when its end is blocked. Each dead end removes one
            // anchor, which is why the loop finishes even if the space is full.
            for (auto it = rooms.rbegin(); it != rooms.rend(); ++it) {
                if (!(*it)->dead_end) {
                    anchor = *it;
                    break;
                }
            }
            if (!anchor) {
                Log::Warn("Dungeon: every placed room is a dead end, keeping {} of {} rooms", rooms.size(),
                    maximumRoomCount);
                break;
            }
            if (label == kLabelSet) {
                // The side used last, or the one that just collided, is not drawn again. This
                // needs at least two directions; with a single one the loop would not end.
                do {
                    label = draw(0, static_cast<int>(directions.size()));
                } while (label == previous);
            }
            roomMarginTemp = draw(0, roomMargin - 1);
            room->w = OddSize();
            room->h = OddSize();
            // The 2 leaves a cell for each of the two facing walls. With an anchor at x = 0 of
            // width 5, a drawn margin of 1 and a minimum of 2, the gap is 5 and the new room
            // starts at x = 10. Walls then stand at 5 and 9, with three cells between them.
            const int gap = roomMarginTemp + minimumRoomMargin + 2;
            switch (label) {
            case kLabelRight:
                room->x = anchor->x + anchor->w + gap;
                room->y = anchor->y;
                break;
            case kLabelLeft:
                // To the left and downwards the new room's own size counts, so it has to be drawn
                // before this switch.
                room->x = anchor->x - room->w - gap;
                room->y = anchor->y;
                break;
            case kLabelUp:
                room->x = anchor->x;
                room->y = anchor->y + anchor->h + gap;
                break;
            case kLabelDown:
            default:
                room->x = anchor->x;
                room->y = anchor->y - room->h - gap;
                break;
            }
            room->connectedTo = anchor;
            if (DoesCollide(*room)) {
                if (++collisions < kCollisionsForDeadEnd) {
                    previous = label;
                    label = kLabelSet;
                } else {
                    // The label is kept on purpose: the same side is tried from the next anchor.
                    anchor->dead_end = true;
                    collisions = 0;
                }
                // The rejected room is dropped and i stays, so the next round tries again for the
                // same room number.
                continue;
            }
        }
        // The id equals the room's index in rooms and starts at 0.
        room->room_id = i;
        rooms.push_back(std::move(room));
        previous = label;
        label = kLabelSet;
        ++i;
    }
}

// Emits a room's floor together with its four corners, then its walls one cell outside. A 3 by 3
// room yields 9 floor, 4 corner and 12 wall tiles, which fill a 5 by 5 square.
void Dungeon::BuildRoomTiles()
{
    for (const auto& owned : rooms) {
        Room* r = owned.get();
        const int right = r->x + r->w - 1;
        const int top = r->y + r->h - 1;
        for (int l = r->x; l <= right; ++l) {
            for (int k = r->y; k <= top; ++k) {
                MapTile floor = createTile(MapTile::kFloor, l, k, r);
                // Later marks win, so a corner cell of the floor reads "w" or "e".
                if (k == top)
                    floor.edgeLocation = "n";
                if (k == r->y)
                    floor.edgeLocation = "s";
                if (l == r->x)
                    floor.edgeLocation = "w";
                if (l == right)
                    floor.edgeLocation = "e";
                floor.isEdge = !floor.edgeLocation.empty();

                // These are separate tests and not an else chain, because in a room one cell wide
                // the same cell borders on several corners.
                if (l == r->x && k == r->y)
                    map.push_back(createTile(MapTile::kCornerLowerLeft, l - 1, k - 1, r));
                if (l == r->x && k == top)
                    map.push_back(createTile(MapTile::kCornerUpperLeft, l - 1, r->y + r->h, r));
                if (l == right && k == r->y)
                    map.push_back(createTile(MapTile::kCornerLowerRight, r->x + r->w, k - 1, r));
                if (l == right && k == top)
                    map.push_back(createTile(MapTile::kCornerUpperRight, r->x + r->w, r->y + r->h, r));
                map.push_back(std::move(floor));
            }
        }
        for (int k = r->y; k <= top; ++k)
            map.push_back(createTile(MapTile::kWallLeft, r->x - 1, k, r));
        for (int l = r->x; l <= right; ++l)
            map.push_back(createTile(MapTile::kWallBottom, l, r->y - 1, r));
        for (int k = r->y; k <= top; ++k)
            map.push_back(createTile(MapTile::kWallRight, r->x + r->w, k, r));
        for (int l = r->x; l <= right; ++l)
            map.push_back(createTile(MapTile::kWallTop, l, r->y + r->h, r));
    }
}

void Dungeon::DigCorridors()
{
    // The tile list stays the layout, but looking each corridor cell up in it would be a scan
    // of the whole list per cell. A flat grid over the layout's cells, each with the chain of
    // its tiles in list order, answers "the first tile of this kind here" the same way, and
    // removed walls are only marked until the corridors are done, so that positions stay valid
    // while tiles are appended. Corridors run between room centres, and their walls one cell
    // beside them, so the rooms' cells and a ring around them hold every tile.
    int minX = std::numeric_limits<int>::max(), minY = minX;
    int maxX = std::numeric_limits<int>::min(), maxY = maxX;
    for (const MapTile& t : map) {
        minX = std::min(minX, t.x);
        minY = std::min(minY, t.y);
        maxX = std::max(maxX, t.x);
        maxY = std::max(maxY, t.y);
    }
    // Leaves a free ring of one cell around the tiles. For tiles from x = -1 to 5, minX becomes -2
    // and the width 9, which covers -2 to 6.
    minX -= 1;
    minY -= 1;
    const size_t width = static_cast<size_t>(maxX - minX + 2);
    const size_t height = static_cast<size_t>(maxY - minY + 2);
    constexpr uint32_t kEnd = std::numeric_limits<uint32_t>::max();
    constexpr size_t kMaxDenseCells = size_t { 1 } << 22;
    struct Chain {
        uint32_t first { kEnd };
        uint32_t last { kEnd };
    };
    // Kept from build to build: a large block asked of the heap each time costs more than
    // clearing this one. A sparse layout (rooms strung far apart, where the box around them is
    // mostly empty) would make the grid huge, so beyond a few cells per tile the cells are kept
    // in a map instead: slower, but bounded by the tiles there are.
    static std::vector<Chain> grid;
    static std::unordered_map<unsigned long long, Chain> sparse;
    static std::vector<uint32_t> next;
    static std::vector<bool> removed;
    // The grid may have 4194304 cells, or 16 per tile if that is more. Testing the sides first
    // keeps their product within a 64-bit size_t.
    const bool dense = width <= kMaxDenseCells && height <= kMaxDenseCells
        && width * height <= std::max<size_t>(kMaxDenseCells, 16 * map.size());
    grid.clear();
    sparse.clear();
    if (dense)
        grid.assign(width * height, Chain {});
    next.clear();
    removed.clear();
    // Returns null outside the box and, in the sparse case, for an unused cell unless create is
    // set. Lookups pass false so that searching does not add empty cells.
    auto cellOf = [&](int x, int y, bool create) -> Chain* {
        const long long cx = static_cast<long long>(x) - minX, cy = static_cast<long long>(y) - minY;
        if (cx < 0 || cy < 0 || cx >= static_cast<long long>(width) || cy >= static_cast<long long>(height))
            return nullptr;
        if (dense)
            return &grid[static_cast<size_t>(cy) * width + static_cast<size_t>(cx)];
        const unsigned long long key
            = static_cast<unsigned long long>(cy) * width + static_cast<unsigned long long>(cx);
        if (create)
            return &sparse[key];
        const auto it = sparse.find(key);
        return it == sparse.end() ? nullptr : &it->second;
    };
    // Must be called once per tile, in list order: next and removed are indexed like map, which is
    // why both grow even when the tile finds no cell. Adding at the chain's end keeps the tiles of
    // a cell in list order.
    auto link = [&](size_t at) {
        next.push_back(kEnd);
        removed.push_back(false);
        Chain* cell = cellOf(map[at].x, map[at].y, true);
        if (!cell) {
            Log::Error("Dungeon: tile ({}, {}) lies outside the layout's cells; it cannot be found again",
                map[at].x, map[at].y);
            return;
        }
        if (cell->last == kEnd)
            cell->first = static_cast<uint32_t>(at);
        else
            next[cell->last] = static_cast<uint32_t>(at);
        cell->last = static_cast<uint32_t>(at);
    };
    for (size_t i = 0; i < map.size(); ++i)
        link(i);

    auto append = [&](MapTile tile) {
        const size_t at = map.size();
        map.push_back(std::move(tile));
        link(at);
        return at;
    };
    auto firstAt = [&](int x, int y, auto&& accept) {
        const Chain* cell = cellOf(x, y, false);
        for (uint32_t i = cell ? cell->first : kEnd; i != kEnd; i = next[i]) {
            if (!removed[i] && accept(map[i]))
                return static_cast<size_t>(i);
        }
        return kNone;
    };
    auto roomWall = [](const MapTile& t) { return t.isWall(); };
    auto roomFloor = [](const MapTile& t) { return t.type == MapTile::kFloor; };

    for (const auto& r : rooms) {
        const auto& a = r->connectedTo;
        // The first room has no anchor, so there is no corridor to dig from it.
        if (!a)
            continue;
        Room p;
        p.x = r->CentreX();
        p.y = r->CentreY();
        Room q;
        q.x = a->CentreX();
        q.y = a->CentreY();
        // The corridor runs along the centre line of the smaller room, which lies inside the
        // bigger one too, so it is always straight.
        const bool horizontal = std::abs(p.x - q.x) > std::abs(p.y - q.y);
        if (horizontal) {
            if (r->h > a->h)
                p.y = q.y;
            else
                q.y = p.y;
        } else {
            if (r->w > a->w)
                p.x = q.x;
            else
                q.x = p.x;
        }

        // Take an anchor with cells 0 to 4 and a room starting at 10. The walk from the anchor's
        // centre remembers floor 4, opens a door at 5 and marks 4 as byCorridor. It lays floor at
        // 6 to 8, opens the second door at 9 and marks 10 through pendingDoor. The cells just
        // inside both doors thus stay free of spawned objects.
        size_t remembered = kNone;
        bool pendingDoor = false;
        while (q.x != p.x || q.y != p.y) {
            int move;
            if (q.x != p.x) {
                const int dx = Sign(p.x - q.x);
                q.x += dx;
                move = dx > 0 ? MapTile::kMoveRight : MapTile::kMoveLeft;
            } else {
                const int dy = Sign(p.y - q.y);
                q.y += dy;
                move = dy > 0 ? MapTile::kMoveUp : MapTile::kMoveDown;
            }

            const size_t wall = firstAt(q.x, q.y, roomWall);
            if (wall != kNone) {
                // All room walls on this cell go, not just the first, since tiles of several rooms
                // may share it. They are only marked, so the index in wall stays valid.
                for (uint32_t i = cellOf(q.x, q.y, false)->first; i != kEnd; i = next[i]) {
                    if (map[i].isWall())
                        removed[i] = true;
                }
            }
            if (remembered != kNone && wall != kNone)
                map[remembered].byCorridor = true;

            const size_t floor = firstAt(q.x, q.y, roomFloor);
            if (floor != kNone) {
                if (pendingDoor) {
                    map[floor].byCorridor = true;
                    pendingDoor = false;
                }
                remembered = floor;
                continue;
            }

            MapTile corridor = createTile(MapTile::kCorridorFloor, q.x, q.y, nullptr);
            if (wall != kNone) {
                corridor.isDoor = true;
                corridor.doorDirection = move;
                pendingDoor = true;
            }
            append(std::move(corridor));

            // Only room walls count as standing walls here: a corridor crossing another one
            // may leave two corridor walls, or a wall on the other's floor.
            if (horizontal) {
                // At a door the room's own wall stands beside the corridor cell, so no corridor
                // wall is added there.
                if (firstAt(q.x, q.y + 1, roomWall) == kNone)
                    append(createTile(MapTile::kCorridorWallTop, q.x, q.y + 1, nullptr));
                const size_t below = firstAt(q.x, q.y - 1, roomWall);
                if (below != kNone) {
                    remembered = below;
                } else {
                    append(createTile(MapTile::kCorridorWallBottom, q.x, q.y - 1, nullptr));
                    remembered = kNone;
                }
            } else {
                if (firstAt(q.x + 1, q.y, roomWall) == kNone)
                    append(createTile(MapTile::kCorridorWallRight, q.x + 1, q.y, nullptr));
                const size_t left = firstAt(q.x - 1, q.y, roomWall);
                if (left != kNone) {
                    remembered = left;
                } else {
                    append(createTile(MapTile::kCorridorWallLeft, q.x - 1, q.y, nullptr));
                    remembered = kNone;
                }
            }
        }
    }

    // Closes the gaps left by the marked walls while keeping the order of the rest. The indices in
    // the chains and in next no longer match map after this.
    size_t kept = 0;
    for (size_t i = 0; i < map.size(); ++i) {
        if (!removed[i]) {
            if (kept != i)
                map[kept] = std::move(map[i]);
            ++kept;
        }
    }
    map.resize(kept);
}

std::vector<SpawnList> Dungeon::MakeSpawnList()
{
    std::vector<SpawnList> slots;
    MakeSpawnList(slots);
    return slots;
}

// Builds one slot per free floor cell and one per door. The order matters later, because
// ChooseSlot takes the first match.
void Dungeon::MakeSpawnList(std::vector<SpawnList>& slots)
{
    slots.clear();
    slots.reserve(map.size());
    for (const MapTile& t : map) {
        if (t.type == MapTile::kFloor) {
            // The centres stay free: the start marker stands in one and the portal opens in
            // the other.
            if (IsCentre(startRoom.get(), t.x, t.y) || IsCentre(goalRoom.get(), t.x, t.y))
                continue;
            SpawnList s;
            s.x = t.x;
            s.y = t.y;
            s.byWall = t.isEdge;
            s.wallLocation = t.edgeLocation;
            s.byCorridor = t.byCorridor;
            s.room = t.room;
            // The middle slot lies one cell up and right of the centre, since the centre itself
            // may have been left out above: a centre of (2, 2) gives (3, 3).
            s.inTheMiddle = t.room && t.x == t.room->CentreX() + 1 && t.y == t.room->CentreY() + 1;
            slots.push_back(std::move(s));
        } else if (t.type == MapTile::kCorridorFloor && t.isDoor) {
            SpawnList s;
            s.x = t.x;
            s.y = t.y;
            // Marking the door as byCorridor makes IsEligible refuse it, so only ServeDoors puts
            // something there.
            s.byCorridor = true;
            s.asDoor = t.doorDirection;
            s.room = t.room;
            slots.push_back(std::move(s));
        }
    }
    const int count = static_cast<int>(slots.size());
    // Each position swaps with itself or a later one, which makes every order equally likely if
    // draw is uniform. The upper bound is the list's size, so draw must stay below it.
    for (int i = 0; i < count; ++i)
        std::swap(slots[i], slots[draw(i, count)]);
}

// The wishes of an option are ranked: a room comes first, optionally narrowed to its walls, then
// the wall, then the middle. With a room set, spawmInTheMiddle is ignored. A spawnRoom of 0 means
// any room, so the room with id 0 cannot be asked for.
bool Dungeon::IsEligible(const SpawnOption& option, const SpawnList& slot)
{
    if (slot.spawnedObject || slot.byCorridor)
        return false;
    if (option.spawnRoom != 0)
        return slot.room && slot.room->room_id == option.spawnRoom && (!option.spawnByWall || slot.byWall);
    if (option.spawnByWall)
        return slot.byWall;
    if (option.spawmInTheMiddle)
        return slot.inTheMiddle;
    return true;
}

SpawnList* Dungeon::ChooseSlot(SpawnOption& option, std::vector<SpawnList>& slots, int roomCount) const
{
    // This changes the caller's option for good: with 6 rooms, a spawnRoom of 8 becomes 0 and the
    // option is then served anywhere.
    if (option.spawnRoom > roomCount)
        option.spawnRoom = 0;
    for (SpawnList& slot : slots) {
        if (IsEligible(option, slot))
            return &slot;
    }
    return nullptr;
}

// Returns how many slots were taken, which can be fewer than drawn. With the exclusive upper
// bound, counts of 1 and 4 ask for one to three objects. An empty create still takes and counts
// the slots.
int Dungeon::ServeOption(
    SpawnOption& option, std::vector<SpawnList>& slots, int roomCount, const SlotAction& create)
{
    int placed = 0;
    for (int n = draw(option.minSpawnCount, option.maxSpawnCount); n >= 1; --n) {
        SpawnList* slot = ChooseSlot(option, slots, roomCount);
        // Nothing frees a slot while an option is served, so once none is eligible the rest
        // of the count would find none either.
        if (!slot)
            break;
        if (create)
            create(*slot);
        // Set after create has run, so the callback still sees the slot as free; without it the
        // next round would choose the same slot again.
        slot->spawnedObject = true;
        ++placed;
    }
    return placed;
}

// Serves every door slot without testing spawnedObject, so a second call on the same list would
// run create for the same doors again.
int Dungeon::ServeDoors(std::vector<SpawnList>& slots, const SlotAction& create)
{
    int placed = 0;
    for (SpawnList& slot : slots) {
        if (slot.asDoor < 1)
            continue;
        if (create)
            create(slot);
        slot.spawnedObject = true;
        ++placed;
    }
    return placed;
}
