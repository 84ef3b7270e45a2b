#pragma once

#include "platform/Component.h"
#include "platform/Prefabs.h"
#include "platform/World.h"

#include <vector>

class HitsComponent;

// Prepares the floating texts once, when the scene starts: objectCount copies of the text
// template, all inactive, become the pool of Hits. Nothing is created or destroyed later.
class HitsPool : public Component {
public:
    // The text template (a HitsComponent with its text and icon), set in the scene.
    PrefabRef sample;
    int objectCount { 50 };

    void Awake() override;
    void OnDestroy() override;

private:
    std::vector<HitsComponent*> pooled;
    World::HookId endOfFrame { 0 };
};
