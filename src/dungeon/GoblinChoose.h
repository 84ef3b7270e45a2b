#pragma once

#include "platform/Component.h"
#include "platform/Prefabs.h"

#include <vector>

// The enemy kinds of the stage; the boss, the spawners and the barrels draw from it.
class GoblinChoose : public Component {
public:
    std::vector<PrefabRef> goblinPrefab;

    GoblinChoose() = default;
    explicit GoblinChoose(std::vector<PrefabRef> kinds)
        : goblinPrefab(std::move(kinds))
    {
    }

    // A uniformly drawn kind; an empty reference, logged, when there are none.
    PrefabRef ChooseCurGoblin() const;
};
