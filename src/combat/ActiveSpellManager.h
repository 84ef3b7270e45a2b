#pragma once

#include "Component.h"

// The player's basic attack and active skills.
class ActiveSpellManager : public Component {
public:
    // A cast has started and its effect is not applied yet; blocks new casts.
    static bool isInAction;
};
