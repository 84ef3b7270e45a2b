#pragma once

#include "platform/Component.h"
#include "platform/Rendering.h"

#include <vector>

// A background that shows one of its pictures, chosen at random when it is created.
class BGChange : public Component {
public:
    // Set in the scene.
    std::vector<Sprite> BGs;

    void Awake() override;
};
