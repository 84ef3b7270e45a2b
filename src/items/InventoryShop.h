#pragma once

#include "Component.h"

// The equipment store: the item registry, the equipped items and their stats.
class InventoryShop : public Component {
public:
    // The store of the current scene, if it has one.
    static InventoryShop* _internal;

    // Re-equips the saved equipment and rebuilds the main stats.
    void StartEquip();
};
