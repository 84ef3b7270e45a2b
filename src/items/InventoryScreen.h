#pragma once

#include "platform/Component.h"

// Sits on the bag's screen panel, so that whatever shows the panel (the hub menu's bag button)
// opens the bag properly: sorted, with the equipment panel, and the notice cleared.
class InventoryScreen : public Component {
public:
    void OnEnable() override;
};
