#pragma once

#include "Component.h"

class GameObject;

// The stage controller: the player's movement, the enemy register and the win and loss panels.
class CharacterControls : public Component {
public:
    static CharacterControls* instance;

    // The loss panel, set in the scene.
    GameObject* panelLose { nullptr };

    void Awake() override { instance = this; }
    void OnDestroy() override
    {
        if (instance == this)
            instance = nullptr;
    }

    // Shows the loss panel when the player unit died, hides it again on a respawn.
    void GetPanelLose(bool show);
};
