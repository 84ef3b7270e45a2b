#pragma once

#include "platform/Component.h"

#include <vector>

class Transform;

// Where projectiles start: one shot origin per facing of the player (down, up, left, right).
class Pointers : public Component {
    struct Statics {
        Pointers* instance { nullptr };
    };
    static Statics statics;
    static const bool resetRegistered;

public:
    static inline Pointers*& instance = statics.instance;

    std::vector<Transform*> ShotPoint;

    void Awake() override { instance = this; }
    void OnDestroy() override;
};
