#pragma once

#include "platform/Component.h"

// The player's arrow: flies a fixed step per frame in one of the four view directions and acts
// on the first enemy it meets, with a basic hit or the skill it carries.
class ArrowScript : public Component {
public:
    static constexpr float LifeTime = 0.63f;

    // View index: 0 down, 1 up, 2 left, 3 right.
    int direction { 0 };
    bool isFly { false };
    bool isSpell { false };
    int idSpell { 0 };
    // Divisor of the per-frame step.
    float speed { 3.5f };
    float numDamageEnemy { 0 };
    bool isEnemy { false };

    void Awake() override;
    void Update() override;
    void OnTriggerEnter2D(Collider2D& other) override;
};
