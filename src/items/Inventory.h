#pragma once

#include "Component.h"

// The player's grid bag, saved as JSON under the store key "Inventory".
class Inventory : public Component {
public:
    // The bag of the current scene, if it has one.
    static Inventory* _internal;

    // The store's save hook: writes the bag's record under "Inventory".
    static void SaveInternal();
};
