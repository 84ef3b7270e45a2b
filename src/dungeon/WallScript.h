#pragma once

#include "platform/Component.h"
#include "platform/Math.h"

// Carried by every tile object: sets the tile's draw depth by its tag, numbers the room floor
// so that the goal room's centre can be found, and lets a door clear a wall left in its cell.
class WallScript : public Component {
public:
    static constexpr float kCornerDepth = 0.33f;
    static constexpr float kFloorDepth = 1.f;
    static constexpr float kDoorDepth = -2.62f;
    // With 13 × 13 rooms the goal room, built last, holds floor numbers N − 168 to N, column by
    // column; its centre is N − 84 and the cell below the centre N − 85.
    static constexpr int kGoalCentreFromLast = 84;
    static constexpr int kBelowGoalCentreFromLast = 85;

    // Room floor number in build order (1 to N); 0 for every other tile.
    int num { 0 };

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
    void OnTriggerEnter2D(Collider2D& other) override;
};
