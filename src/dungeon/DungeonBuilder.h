#pragma once

#include "dungeon/SpawnOption.h"
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Prefabs.h"

#include <string>
#include <vector>

class GameObject;
class MapTile;
class SpawnList;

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

private:
    const CustomRoom* CustomFor(int roomId) const;
    const PrefabRef* TileTemplate(const MapTile& tile) const;
    Vector3 CellPosition(int x, int y, float height = 0) const;
    GameObject* Make(const PrefabRef& prefab, Vector3 position, float rotation);
    void PlaceOption(SpawnOption& option, SpawnList& slot, Dungeon& dungeon);

    Ref<GameObject> boss;
    Ref<GameObject> start;
};
