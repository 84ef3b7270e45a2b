#pragma once

#include "platform/Component.h"

// Removes its object when the effect's animation ends.
class SpellDestroy : public Component {
public:
    void Death();
};
