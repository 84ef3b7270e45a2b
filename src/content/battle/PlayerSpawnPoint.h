#pragma once

#include "platform/Component.h"

// On the dungeon's start marker: puts the player unit there when the stage begins, and the
// camera with it.
class PlayerSpawnPoint : public Component {
public:
    void Start() override;
};
