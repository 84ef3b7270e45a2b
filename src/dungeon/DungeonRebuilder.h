#pragma once

#include "platform/Component.h"

class GameObject;

// A level-design aid: rebuilds the referenced builder's dungeon every 0.3 s for as long as it
// exists, so that many layouts can be looked at in a row.
class DungeonRebuilder : public Component {
public:
    static constexpr float kPeriod = 0.3f;

    Ref<GameObject> dungeonBuilder;

    void Start() override;

private:
    Routine Rebuild();
};
