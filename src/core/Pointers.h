#pragma once

#include "platform/Component.h"

#include <vector>

class Transform;

// Where projectiles start: one shot origin per facing of the player (down, up, left, right).
class Pointers : public Component {

private:
    // Every process-wide field with its value at process start; a restart puts the whole
    // record back, so a field added here is reset with the others. Code uses the names below.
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
