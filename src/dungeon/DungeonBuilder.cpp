/*
 * Builds a stage from a layout in one pass. Generate copies the builder's settings into a local
 * generator, runs it, then walks the class-level tile list, picking a template, position, turn and
 * look for each tile. The boss and start marker follow, then the options and the doors, which draw
 * on one shared slot list. The order counts: the look seed must be set before the first tile, and
 * the child count taken after the last. Painted floor cells and floor objects share one running
 * number, MapTile::numFloor.
 */
#include "dungeon/DungeonBuilder.h"

#include "combat/CombatUnit.h"
#include "dungeon/Dungeon.h"
#include "dungeon/WallScript.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Tilemap.h"

#include <algorithm>
#include <utility>

using Dungeon = DungeonBuilder::Dungeon;

namespace {
// Options whose counts the builder draws itself when it builds on creation.
constexpr size_t kOptionsDrawnOnLoad = 3;

bool IsCorridorWallCode(int type)
{
    return type == MapTile::kCorridorWallTop || type == MapTile::kCorridorWallRight
        || type == MapTile::kCorridorWallBottom || type == MapTile::kCorridorWallLeft;
}

// Both the xor-shifts and the multiplications by odd constants are reversible in 32 bits, so
// different inputs never merge here. Unsigned arithmetic makes the overflow a defined wrap.
uint32_t Mix(uint32_t h)
{
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    return h ^ (h >> 16);
}

// A digest of the rooms: the same layout gives the same seed, a different one (almost surely)
// another.
uint32_t SeedOfRooms(const std::vector<std::shared_ptr<Room>>& rooms)
{
    uint32_t h = 2166136261u;
    // Feeds the number in one byte at a time, lowest first, so the digest doesn't depend on the
    // machine's byte order. The order of the calls does matter: swapping x and y, or two rooms,
    // changes the seed.
    auto add = [&h](int v) {
        for (int i = 0; i < 4; ++i) {
            h ^= static_cast<uint32_t>(v >> (8 * i)) & 0xFFu;
            h *= 16777619u;
        }
    };
    for (const auto& r : rooms) {
        add(r->x);
        add(r->y);
        add(r->w);
        add(r->h);
    }
    return Mix(h);
}

int PaletteSize(const Tilemap& map)
{
    return map.palette ? static_cast<int>(map.palette->size()) : 0;
}
}

void DungeonBuilder::Awake()
{
    if (!generate_on_load)
        return;
    if (spawnOptions.size() < kOptionsDrawnOnLoad)
        Log::Warn("DungeonBuilder: building on load wants {} spawn options, found {}", kOptionsDrawnOnLoad,
            spawnOptions.size());
    // With fewer options than the constant, all of them are drawn; options past it keep their
    // configured counts.
    for (size_t i = 0; i < std::min(kOptionsDrawnOnLoad, spawnOptions.size()); ++i) {
        // The upper bound is excluded, so the minimum lands in 3 to 7 and the maximum in 8 to 11,
        // and the minimum stays below the maximum.
        spawnOptions[i].minSpawnCount = Random::Range(3, 8);
        spawnOptions[i].maxSpawnCount = Random::Range(8, 12);
    }
    // Without immediate, the old children remain attached until the frame ends, so the build that
    // follows counts them in placedFrom.
    ClearOldDungeon(false);
    Generate();
}

void DungeonBuilder::ClearOldDungeon(bool immediate)
{
    GameObject* self = gameObject();
    if (!self)
        return;
    // The list is taken before the loop because SetParent(nullptr) removes children from the
    // builder while it runs.
    const auto children = self->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        GameObject* child = *it;
        if (immediate) {
            child->SetActive(false);
            child->SetParent(nullptr, true);
        }
        Destroy(child);
    }
}

// The first entry with the id wins over later duplicates. The pointer leads into customRooms and
// holds only until that list changes.
const CustomRoom* DungeonBuilder::CustomFor(int roomId) const
{
    for (const CustomRoom& c : customRooms) {
        if (c.roomId == roomId)
            return &c;
    }
    return nullptr;
}

// Null means a code with no template kind. The result can also point to an empty template, when
// the fallback is empty too, so callers must test for both.
const PrefabRef* DungeonBuilder::TileTemplate(const MapTile& tile) const
{
    const CustomRoom* custom = tile.room ? CustomFor(tile.room->room_id) : nullptr;
    auto pick = [](const PrefabRef* preferred, const PrefabRef& fallback) {
        return preferred && !preferred->empty() ? preferred : &fallback;
    };
    if (tile.type == MapTile::kFloor)
        return pick(custom ? &custom->floorPrefab : nullptr, floorPrefab);
    if (tile.isWall())
        return pick(custom ? &custom->wallPrefab : nullptr, wallPrefab);
    // Corridor pieces ignore the room's overrides and fall back to the builder's general
    // templates.
    if (IsCorridorWallCode(tile.type))
        return pick(&corridorWallPrefab, wallPrefab);
    if (tile.type == MapTile::kCorridorFloor)
        return pick(&corridorFloorPrefab, floorPrefab);
    if (tile.isCorner()) {
        const PrefabRef* corner = pick(custom ? &custom->cornerPrefab : nullptr, cornerPrefab);
        // The last resort for a corner is the builder's own wall template, even in a room that
        // overrides its walls.
        return corner->empty() ? &wallPrefab : corner;
    }
    return nullptr;
}

int DungeonBuilder::TileRotation(const MapTile& tile) const
{
    // The codes carry their side: code × 90 lands on the side's quarter turn once whole turns
    // are taken off, which the remainder below does.
    if (tile.isWall())
        return (tile.type * 90 - 360) % 360;
    if (IsCorridorWallCode(tile.type)) {
        if (corridorWallPrefab.empty() || makeIt3d)
            return (tile.type * 90 - 360) % 360;
        // In the flat mode a corridor template of its own turns the opposite way: a code of 5
        // would give -90 here but 90 by the formula above. The remainder keeps the sign, so
        // negative angles are normal results.
        return (360 - tile.type * 90) % 360;
    }
    if (tile.isCorner()) {
        const CustomRoom* custom = tile.room ? CustomFor(tile.room->room_id) : nullptr;
        const bool hasCorner = !cornerPrefab.empty() || (custom && !custom->cornerPrefab.empty());
        if (hasCorner && cornerRotation)
            return (360 - tile.type * 90) % 360;
    }
    return 0;
}

int DungeonBuilder::DoorRotation(int asDoor)
{
    // Direction 1 gives 0 and 2 gives -90, the same turn as 270.
    return (90 - asDoor * 90) % 360;
}

int DungeonBuilder::LookOf(uint32_t seed, int x, int y, int count)
{
    // Also keeps the remainder below from dividing by zero when a palette is empty.
    if (count < 2)
        return 0;
    // The casts let negative coordinates wrap instead of overflowing. Mixing the cell before the
    // seed joins it keeps neighbouring cells from getting related looks.
    const uint32_t h
        = Mix(seed ^ Mix(static_cast<uint32_t>(x) * 0x9E3779B1u + static_cast<uint32_t>(y) * 0x7FEB352Du));
    return static_cast<int>(h % static_cast<uint32_t>(count));
}

// With tileScaling 2, cell (3, 4) lies at (6, 8, 0) in the flat mode and at (6, height, 8) in 3D;
// the flat mode ignores height.
Vector3 DungeonBuilder::CellPosition(int x, int y, float height) const
{
    if (makeIt3d)
        return { tileScaling * x, height, tileScaling * y };
    return { tileScaling * x, tileScaling * y, 0 };
}

GameObject* DungeonBuilder::Make(const PrefabRef& prefab, Vector3 position, float rotation)
{
    if (prefab.empty())
        return nullptr;
    return prefab.Instantiate(position, rotation, gameObject());
}

// There are three outcomes: true when the cell is painted, false with made null when the caller
// must make an object, and false with made set when the object just made serves as this tile's
// own.
bool DungeonBuilder::PaintRoomFloor(const MapTile& tile, const PrefabRef& prefab, GameObject*& made)
{
    const Room* room = tile.room;
    RoomFloor* floor = nullptr;
    // A room's floor tiles follow each other in the list, so its entry is nearly always the last.
    if (!roomFloors.empty() && roomFloors.back().room == room) {
        floor = &roomFloors.back();
    } else {
        // Covers a room whose tiles are not consecutive; without it, such a room would get a
        // second floor object.
        for (RoomFloor& f : roomFloors)
            if (f.room == room)
                floor = &f;
    }
    if (!floor) {
        made = Make(prefab, CellPosition(tile.x, tile.y), 0);
        Tilemap* map = made ? made->GetComponent<Tilemap>() : nullptr;
        if (map && PaletteSize(*map) == 0) {
            Log::Error("DungeonBuilder: the floor template '{}' has a tilemap without pictures", prefab.name);
            map = nullptr;
        }
        // The entry is stored even without a usable tilemap, so the room's later tiles fail
        // quickly instead of each making a trial object. The pointer is taken after the push,
        // which may move the entries.
        roomFloors.push_back({ room, map, map ? made->GetComponent<WallScript>() : nullptr });
        floor = &roomFloors.back();
        if (!map)
            return false;
        // The object stands on the room's lower-left cell, at the depth its template gave it.
        const Vector3 at = CellPosition(room->x, room->y);
        made->transform().SetPosition(Vector3 { at.x, at.y, made->transform().position().z });
        map->cellSize = tileScaling;
        map->Resize(room->w, room->h);
        if (floor->wall)
            floor->wall->floorCells.reserve(static_cast<size_t>(room->w) * static_cast<size_t>(room->h));
    }
    if (!floor->map)
        return false;
    // Tilemap cells count from the room's corner: in a room at (10, 4), tile (12, 5) paints cell
    // (2, 1).
    if (!floor->map->SetTile(tile.x - room->x, tile.y - room->y,
            LookOf(looksSeed, tile.x, tile.y, PaletteSize(*floor->map)))) {
        // A floor cell outside its room's box: the caller gives it an object of its own.
        if (made == floor->map->gameObject())
            made = nullptr;
        return false;
    }
    // Counted only after painting succeeds, since the caller numbers the tiles that fail.
    ++MapTile::numFloor;
    if (floor->wall) {
        const Vector3 at = CellPosition(tile.x, tile.y);
        floor->wall->floorCells.push_back(
            { MapTile::numFloor, Vector3 { at.x, at.y, floor->map->transform().position().z } });
    }
    return true;
}

void DungeonBuilder::ShowLook(GameObject& made, const MapTile& tile) const
{
    // A floor tile of its own (a corridor's) is a tilemap of one cell.
    if (auto* map = made.GetComponent<Tilemap>()) {
        map->cellSize = tileScaling;
        map->Resize(1, 1);
        map->SetTile(0, 0, LookOf(looksSeed, tile.x, tile.y, PaletteSize(*map)));
        return;
    }
    // Reached only by objects without a tilemap; a WallScript with no looks is left as its
    // template made it.
    if (auto* wall = made.GetComponent<WallScript>(); wall && wall->looks)
        wall->ShowLook(LookOf(looksSeed, tile.x, tile.y, static_cast<int>(wall->looks->size())));
}

// The flat mode neither turns the object nor takes a draw. In 3D a wall slot takes precedence over
// spawnRotated and needs no draw either; a wallLocation other than the three tested keeps turn 0.
void DungeonBuilder::PlaceOption(SpawnOption& option, SpawnList& slot, Dungeon& dungeon)
{
    if (!makeIt3d) {
        Make(option.gameObject, CellPosition(slot.x, slot.y), 0);
        return;
    }
    int turn = 0;
    if (slot.byWall) {
        // Things along a wall face into the room.
        if (slot.wallLocation == "s")
            turn = 270;
        else if (slot.wallLocation == "n")
            turn = 90;
        else if (slot.wallLocation == "e")
            turn = 180;
    } else if (option.spawnRotated) {
        turn = dungeon.draw(0, 360);
    } else {
        // The excluded upper bound leaves 0 or 1, so the turn is 0 or 90 degrees.
        turn = dungeon.draw(0, 2) * 90;
    }
    Make(option.gameObject, CellPosition(slot.x, slot.y, option.heightFix), static_cast<float>(turn));
}

bool DungeonBuilder::Generate()
{
    MapTile::numFloor = 0;
    Dungeon dungeon;
    dungeon.min_size = minRoomSize;
    dungeon.max_size = maxRoomSize;
    dungeon.maximumRoomCount = maximumRoomCount;
    dungeon.minimumRoomMargin = minimumRoomMargin;
    dungeon.roomMargin = roomMargin;
    // Leaving here keeps the earlier build's children, look seed and boss and start references.
    if (!dungeon.Generate()) {
        Log::Error("DungeonBuilder: no dungeon built on '{}'", gameObject() ? gameObject()->name : "");
        return false;
    }

    looksSeed = SeedOfRooms(Dungeon::rooms);
    // Entries are matched by room address, and a new room may occupy the address of a deleted one,
    // so stale entries could match wrongly.
    roomFloors.clear();
    int missing = 0;
    for (const MapTile& tile : Dungeon::map) {
        const PrefabRef* prefab = TileTemplate(tile);
        if (!prefab || prefab->empty()) {
            ++missing;
            continue;
        }
        GameObject* made = nullptr;
        if (tile.type == MapTile::kFloor && tile.room && !makeIt3d && PaintRoomFloor(tile, *prefab, made))
            continue;
        // PaintRoomFloor may already have supplied the object, unturned, which agrees with
        // TileRotation giving 0 for floors.
        if (!made)
            made = Make(*prefab, CellPosition(tile.x, tile.y), static_cast<float>(TileRotation(tile)));
        if (!made)
            continue;
        // Room floors alone are numbered, from 1 and only once the object exists; corridor floors
        // are not.
        if (tile.type == MapTile::kFloor) {
            ++MapTile::numFloor;
            if (auto* wall = made->GetComponent<WallScript>())
                wall->num = MapTile::numFloor;
        }
        ShowLook(*made, tile);
    }
    // Nothing of the rooms is kept between builds but the list's room.
    roomFloors.clear();
    placedFrom = gameObject()->childCount();
    if (missing > 0)
        Log::Warn("DungeonBuilder: {} tiles have no template and were left out", missing);

    const Room& goal = *Dungeon::goalRoom;
    const Room& first = *Dungeon::startRoom;
    if (makeIt3d) {
        // An empty template stores null, so no reference to the previous build's object survives.
        boss = Make(exitPrefab, CellPosition(goal.CentreX(), goal.CentreY()), 0);
        start = Make(startPrefab, CellPosition(first.CentreX(), first.CentreY()), 0);
    } else {
        boss = Make(exitPrefab, CellPosition(goal.x, goal.y), 0);
        if (boss)
            CombatUnit::MarkBoss(*boss);
        start = Make(startPrefab, CellPosition(first.x, first.y), 0);
    }

    // The list's room is kept from build to build (a build started from inside this one gets
    // a list of its own); it is emptied at the end, so that it holds on to no rooms.
    static std::vector<SpawnList> spare;
    std::vector<SpawnList> slots = std::move(spare);
    dungeon.MakeSpawnList(slots);
    // Options are served in list order from the same slots, so earlier ones choose first. The
    // limit passed is the configured maximum, not the number of rooms placed, and a spawnRoom
    // reset by ServeOption persists in the builder's own option.
    for (SpawnOption& option : spawnOptions) {
        dungeon.ServeOption(
            option, slots, maximumRoomCount, [&](SpawnList& slot) { PlaceOption(option, slot, dungeon); });
    }
    if (!doorPrefab.empty()) {
        dungeon.ServeDoors(slots, [&](SpawnList& slot) {
            Make(doorPrefab, CellPosition(slot.x, slot.y), static_cast<float>(DoorRotation(slot.asDoor)));
        });
    }
    slots.clear();
    spare = std::move(slots);
    return true;
}
