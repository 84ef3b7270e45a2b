#pragma once

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/UI.h"

class GameObject;
class RectTransform;

// The on-screen joystick: a base the finger drags a knob over. The knob's offset from the
// centre, as a share of the base's radius, places the joystick's physics knob among the eight
// sector zones that JstPos reads; the zones live at a far-away spot of the world, where nothing
// else stands.
class JoystickWidget : public Component, public PointerHandler {
public:
    static constexpr Vector2 ZoneOrigin { -5000, -5000 };

    RectTransform* knob { nullptr };
    GameObject* physicsKnob { nullptr };
    float radius { 110 };
    // How far the physics knob moves at a full push, in world units.
    float reach { 1 };

    void OnPointerDown(const PointerEventData& e) override { Follow(e.position); }
    void OnDrag(const PointerEventData& e) override { Follow(e.position); }
    void OnPointerUp(const PointerEventData&) override { Release(); }
    void OnDisable() override { Release(); }

    // Pushes the knob toward a share (-1..1 per axis, clamped to the circle) of the radius.
    void Push(Vector2 share);
    void Release() { Push({}); }

private:
    void Follow(Vector2 screen);
};
