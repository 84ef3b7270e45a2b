#pragma once

#include "platform/Component.h"

class GameObject;

// Hides the joystick while the camera shows the zoomed-out map.
class JoystickActive : public Component {
public:
    GameObject* joystick { nullptr };
    void Update() override;
};
