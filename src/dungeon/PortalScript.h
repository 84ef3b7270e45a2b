#pragma once

#include "Component.h"

// The stage's exit portal.
class PortalScript : public Component {
public:
    // True while the player stands in the portal; cleared for every new stage.
    static bool isInPortal;
};
