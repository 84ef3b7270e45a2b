#pragma once

#include "platform/Component.h"

// The point where units dropped out of the bag appear in the world.
class InventoryDrop : public Component {
public:
    static InventoryDrop* _internal;

    void Awake() override { _internal = this; }
    void OnDestroy() override
    {
        if (_internal == this)
            _internal = nullptr;
    }
};
