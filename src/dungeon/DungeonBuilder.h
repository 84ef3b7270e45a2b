#pragma once

#include "dungeon/SpawnOption.h"
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Prefabs.h"

#include <cstdint>
#include <string>
#include <vector>

class GameObject;
class MapTile;
class Room;
class SpawnList;
class Tilemap;
class WallScript;

// Per-room template overrides. An empty template here keeps the builder's own.
class CustomRoom {
public:
    int roomId { 1 };
    PrefabRef floorPrefab;
    PrefabRef wallPrefab;
    PrefabRef doorPrefab;
    PrefabRef cornerPrefab;
};

// Turns a generated layout into the objects of a stage: one object per tile, the start marker
// and the boss, the spawn options' objects on the spawn slots and the doors. Everything it
// makes is a child of its own object, so clearing the children clears the dungeon.
//
// A floor template that carries a Tilemap is a picture, not a behaviour: in the 2D mode a room's
// floor is then one object from that template, its tilemap painted with every floor cell of the
// room, numbered in list order as the cells' own objects would have been. Any other floor
// template keeps one object per tile. Tiles whose template offers looks (WallScript::looks, a
// tilemap's palette) show one picked by the stage's look seed and the cell, so the same stage
// always looks the same and nothing is taken from the game's random draws.
class DungeonBuilder : public Component {
public:
    // The layout generator; declared in dungeon/Dungeon.h.
    class Dungeon;

    PrefabRef startPrefab;
    // In the 2D mode a combat unit, made the stage's boss.
    PrefabRef exitPrefab;
    PrefabRef floorPrefab;
    PrefabRef wallPrefab;
    PrefabRef doorPrefab;
    PrefabRef corridorFloorPrefab;
    PrefabRef corridorWallPrefab;
    PrefabRef cornerPrefab;
    bool cornerRotation { false };
    int maximumRoomCount { 10 };
    int minimumRoomMargin { 0 };
    int roomMargin { 3 };
    bool generate_on_load { true };
    int minRoomSize { 5 };
    int maxRoomSize { 10 };
    float tileScaling { 1 };
    std::vector<SpawnOption> spawnOptions;
    std::vector<CustomRoom> customRooms;
    // The grid lies on the ground plane: x stays x, the grid's y becomes the position's z and
    // turns are about the vertical axis.
    bool makeIt3d { false };

    // What the last build made, for the stage and for tests.
    GameObject* bossObject() const { return boss.get(); }
    GameObject* startObject() const { return start.get(); }
    // Where the last build's objects after the tiles (boss, start marker, the options' objects,
    // doors) begin among the children: every child before it is a tile or was there before.
    size_t firstPlacedChild() const { return placedFrom; }
    // The last layout's seed for the tiles' looks: a digest of its rooms.
    uint32_t lookSeed() const { return looksSeed; }

    void Awake() override;

    // Destroys every child, last child first. The engine destroys objects at the end of the
    // frame; immediate takes the children off the builder and switches them off at once, so
    // that nothing of them is seen or touched from here on.
    void ClearOldDungeon(bool immediate);
    // Builds a whole dungeon under this object. False, with a log line, when the layout cannot
    // be generated from the builder's values; nothing is built then.
    bool Generate();

    // Rotation of a tile object, in degrees, by the tile's code and the builder's settings.
    int TileRotation(const MapTile& tile) const;
    // Rotation of a door object by the door slot's direction.
    static int DoorRotation(int asDoor);
    // Which of count looks a cell shows: spread evenly over the looks, the same for the same
    // seed and cell. 0 for a count below 2.
    static int LookOf(uint32_t seed, int x, int y, int count);

private:
    const CustomRoom* CustomFor(int roomId) const;
    const PrefabRef* TileTemplate(const MapTile& tile) const;
    Vector3 CellPosition(int x, int y, float height = 0) const;
    GameObject* Make(const PrefabRef& prefab, Vector3 position, float rotation);
    void PlaceOption(SpawnOption& option, SpawnList& slot, Dungeon& dungeon);
    // Puts a room floor tile into its room's tilemap, making that object for the room's first
    // floor tile; false when the room's floor template is not a tilemap (nothing made for
    // this tile then, unless it was the room's first: made is that tile's own object).
    bool PaintRoomFloor(const MapTile& tile, const PrefabRef& prefab, GameObject*& made);
    // Gives a tile object its look for the cell.
    void ShowLook(GameObject& made, const MapTile& tile) const;

    // A room's floor object while the tiles are built.
    struct RoomFloor {
        const Room* room { nullptr };
        Tilemap* map { nullptr };
        WallScript* wall { nullptr };
    };
    std::vector<RoomFloor> roomFloors;

    Ref<GameObject> boss;
    Ref<GameObject> start;
    size_t placedFrom { 0 };
    uint32_t looksSeed { 0 };
};
