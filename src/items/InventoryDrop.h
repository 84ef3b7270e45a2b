#pragma once

#include "platform/Component.h"

// The point where units dropped out of the bag appear in the world.
class InventoryDrop : public Component {
    struct Statics {
        InventoryDrop* _internal { nullptr };
    };
    static Statics statics;
    static const bool resetRegistered;

public:
    static inline InventoryDrop*& _internal = statics._internal;

    void Awake() override { _internal = this; }
    void OnDestroy() override
    {
        if (_internal == this)
            _internal = nullptr;
    }
};
