#pragma once

#include "platform/Component.h"

class GoblinChoose;

// An enemy spawner: when it is created it puts one random enemy kind where it stands.
class GoblinSpawn : public Component {
public:
    Ref<GoblinChoose> _goblinChoose;

    GoblinSpawn() = default;
    explicit GoblinSpawn(GoblinChoose* choose);

    void Awake() override;
};
