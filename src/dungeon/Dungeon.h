#pragma once

#include "dungeon/DungeonBuilder.h"
#include "dungeon/MapTile.h"
#include "dungeon/Room.h"
#include "dungeon/SpawnList.h"
#include "dungeon/SpawnOption.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The dungeon layout generator: a chain of rooms on an integer grid, each joined to the room it
// grew from by a straight corridor, plus the spawn slots derived from the result. It makes no
// objects; the builder turns the tile list into them. One layout exists at a time, in the
// class-level results, and every run replaces it.
class DungeonBuilder::Dungeon {
public:
    // Integer draw with the platform's rule: lower bound included, upper excluded, equal
    // bounds give the bound, reversed bounds are swapped.
    using RangeDraw = std::function<int(int, int)>;
    using SlotAction = std::function<void(SpawnList&)>;

    // Bounds that keep every coordinate the generator computes far inside int.
    static constexpr int kMaxRoomCount = 1000;
    static constexpr int kMaxRoomSide = 999;
    static constexpr int kMaxMargin = 1000;
    // Rooms × the largest room's cells: a layout larger than this would not fit in memory.
    static constexpr long long kMaxFloorCells = 1'000'000;
    // Collisions that make the current anchor a dead end.
    static constexpr int kCollisionsForDeadEnd = 4;

    int min_size { 5 };
    int max_size { 10 };
    int maximumRoomCount { 10 };
    int minimumRoomMargin { 0 };
    int roomMargin { 3 };
    int roomMarginTemp { 0 };

    // Every draw of the generator goes through here; it is the platform's Random::Range unless
    // a test scripts the draws.
    RangeDraw draw;

    static inline std::vector<MapTile> map;
    static inline std::vector<std::shared_ptr<Room>> rooms;
    static inline std::shared_ptr<Room> startRoom;
    static inline std::shared_ptr<Room> goalRoom;
    static inline const std::vector<std::string> directions { "x", "y", "-y", "-x" };

    Dungeon();

    // Replaces rooms, map, startRoom and goalRoom with a new layout. Parameters out of range
    // are logged and leave the previous layout as it was; the result is then false.
    bool Generate();
    MapTile createTile(int type, int x, int y, Room* room) const;
    // Touching counts as colliding, so two rooms always keep at least one cell between them.
    bool DoesCollide(const Room& room) const;

    // The spawn slots of the current layout, shuffled.
    std::vector<SpawnList> MakeSpawnList();
    // The same into `slots`, whose room is reused from build to build.
    void MakeSpawnList(std::vector<SpawnList>& slots);
    // Serves one option: draws its count and gives it the first eligible slots in list order,
    // calling create on each and marking it taken. Returns how many objects were placed.
    int ServeOption(
        SpawnOption& option, std::vector<SpawnList>& slots, int roomCount, const SlotAction& create);
    // Gives every door slot, in list order, to create and marks it taken. Returns the count.
    int ServeDoors(std::vector<SpawnList>& slots, const SlotAction& create);
    // The first eligible slot for the option, or none. An option's spawnRoom above roomCount
    // is turned into 0 here, and stays so.
    SpawnList* ChooseSlot(SpawnOption& option, std::vector<SpawnList>& slots, int roomCount) const;
    static bool IsEligible(const SpawnOption& option, const SpawnList& slot);

    // Empties the class-level results, as at process start.
    static void Reset();

private:
    bool CheckParameters() const;
    int OddSize();
    void PlaceRooms();
    void BuildRoomTiles();
    void DigCorridors();
};
