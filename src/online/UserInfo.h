#pragma once

#include "platform/Component.h"

class Text;

// A hub label with the player's level: the highest unlocked stage.
class UserInfo : public Component {
public:
    // Set in the scene.
    Text* txtLevel { nullptr };

    void Update() override;
};
