#pragma once

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/ObjectPool.h"
#include "platform/Rendering.h"

#include <memory>
#include <vector>

// Carried by every tile object: sets the tile's draw depth by its tag, numbers the room floor
// so that the goal room's centre can be found, and lets a door clear a wall left in its cell.
// A room's floor drawn as one tilemap carries the numbers of all its cells.
class WallScript : public Component {
public:
    static constexpr float kCornerDepth = 0.33f;
    static constexpr float kFloorDepth = 1.f;
    static constexpr float kDoorDepth = -2.62f;
    // With 13 × 13 rooms the goal room, built last, holds floor numbers N − 168 to N, column by
    // column; its centre is N − 84 and the cell below the centre N − 85.
    static constexpr int kGoalCentreFromLast = 84;
    static constexpr int kBelowGoalCentreFromLast = 85;

    // Room floor number in build order (1 to N); 0 for every other tile, and for a room's floor
    // drawn as one tilemap, whose numbers are in floorCells.
    int num { 0 };
    // The numbered cells of a room's floor drawn as one tilemap, in build order, each at the
    // position its own tile object would have had.
    struct FloorCell {
        int num { 0 };
        Vector3 position {};
    };
    // From the world's pool: the floors of the last stage have just given their blocks back.
    std::vector<FloorCell, ObjectPool::Allocator<FloorCell>> floorCells;
    // The pictures this tile may show (variants of one look), shared by every tile of its
    // template; the builder picks one by the tile's cell.
    std::shared_ptr<const std::vector<Sprite>> looks;

private:
    struct Statics {
        Vector3 posCenter {};
    };
    static Statics statics;
    static const bool resetRegistered;

public:
    // The goal room's centre of the latest stage. Never cleared between stages.
    static inline Vector3& posCenter = statics.posCenter;

    void Awake() override;
    void Start() override;
    // Shows looks[index] on the tile's sprite; nothing without looks, a sprite or that index.
    void ShowLook(int index);
    void OnTriggerEnter2D(Collider2D& other) override;
};
