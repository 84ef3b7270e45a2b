#pragma once

#include "Component.h"

// The guided tours of the hub and of the first battle. Finishing the hub tour also switches on
// saving of the profile.
class Tutorial : public Component {
public:
    // Stored as "isOverTut"; until it is set, GameGPS::Save writes nothing.
    static bool isOverTut;
    // Stored as "isOverTutBattle".
    static bool isOverTutBattle;
};
