#pragma once

#include "platform/Component.h"

// The point where units dropped out of the bag appear in the world.
class InventoryDrop : public Component {

private:
    // Every process-wide field with its value at process start; a restart puts the whole
    // record back, so a field added here is reset with the others. Code uses the names below.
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
