#include "dungeon/DungeonBuilder.h"

#include "combat/CombatUnit.h"
#include "dungeon/Dungeon.h"
#include "dungeon/WallScript.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Random.h"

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
}

void DungeonBuilder::Awake()
{
    if (!generate_on_load)
        return;
    if (spawnOptions.size() < kOptionsDrawnOnLoad)
        Log::Warn("DungeonBuilder: building on load wants {} spawn options, found {}", kOptionsDrawnOnLoad,
            spawnOptions.size());
    for (size_t i = 0; i < std::min(kOptionsDrawnOnLoad, spawnOptions.size()); ++i) {
        spawnOptions[i].minSpawnCount = Random::Range(3, 8);
        spawnOptions[i].maxSpawnCount = Random::Range(8, 12);
    }
    ClearOldDungeon(false);
    Generate();
}

void DungeonBuilder::ClearOldDungeon(bool immediate)
{
    GameObject* self = gameObject();
    if (!self)
        return;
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

const CustomRoom* DungeonBuilder::CustomFor(int roomId) const
{
    for (const CustomRoom& c : customRooms) {
        if (c.roomId == roomId)
            return &c;
    }
    return nullptr;
}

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
    if (IsCorridorWallCode(tile.type))
        return pick(&corridorWallPrefab, wallPrefab);
    if (tile.type == MapTile::kCorridorFloor)
        return pick(&corridorFloorPrefab, floorPrefab);
    if (tile.isCorner()) {
        const PrefabRef* corner = pick(custom ? &custom->cornerPrefab : nullptr, cornerPrefab);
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
    return (90 - asDoor * 90) % 360;
}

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
    if (!dungeon.Generate()) {
        Log::Error("DungeonBuilder: no dungeon built on '{}'", gameObject() ? gameObject()->name : "");
        return false;
    }

    int missing = 0;
    for (const MapTile& tile : Dungeon::map) {
        const PrefabRef* prefab = TileTemplate(tile);
        if (!prefab || prefab->empty()) {
            ++missing;
            continue;
        }
        GameObject* made
            = Make(*prefab, CellPosition(tile.x, tile.y), static_cast<float>(TileRotation(tile)));
        if (made && tile.type == MapTile::kFloor) {
            ++MapTile::numFloor;
            if (auto* wall = made->GetComponent<WallScript>())
                wall->num = MapTile::numFloor;
        }
    }
    if (missing > 0)
        Log::Warn("DungeonBuilder: {} tiles have no template and were left out", missing);

    const Room& goal = *Dungeon::goalRoom;
    const Room& first = *Dungeon::startRoom;
    if (makeIt3d) {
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
