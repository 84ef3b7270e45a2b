#pragma once

#include "platform/Component.h"
#include "platform/Math.h"

#include <array>
#include <vector>

// A barrel of the stage: the first touch may give gold and rune upgrades, or release an enemy
// that does not count for the stage. Its breaking is the barrel's own animation.
class BarrelScript : public Component {
    struct Statics {
        std::vector<BarrelScript*> live;
    };
    static Statics statics;
    static const bool resetRegistered;

public:
    // The barrels that exist, in the order they woke (as ChestScript::live).
    static inline std::vector<BarrelScript*>& live = statics.live;

    static constexpr int GoldChance = 28;
    static constexpr int EnemyChance = 25;

    // Anchors of the floating texts, as offsets from the barrel.
    std::array<Vector3, 2> hitPoint { Vector3 { 0, 0.8f, 0 }, Vector3 { 0, 1.2f, 0 } };
    int gold { 0 };
    int chanceGold { GoldChance };
    // Rune upgrades.
    int amount { 0 };
    bool isOpen { false };

    void Awake() override;
    void OnDestroy() override;
    void Start() override;
    void OnTriggerEnter2D(Collider2D& other) override;

    void Open();
};
