#pragma once

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/UI.h"

class GameObject;
class RectTransform;

// The on-screen joystick, floating: its object is the touch area (the left half of the screen),
// and the ring with its knob appears where the thumb lands there, follows the drag and goes
// away when the thumb lifts. The knob's offset from the ring's centre, as a share of the ring's
// radius, places the joystick's physics knob among the eight sector zones that JstPos reads;
// the zones live at a far-away spot of the world, where nothing else stands.
class JoystickWidget : public Component, public PointerHandler {
public:
    static constexpr Vector2 ZoneOrigin { -5000, -5000 };

    RectTransform* ring { nullptr };
    RectTransform* knob { nullptr };
    GameObject* physicsKnob { nullptr };
    // Where the ring rests (its anchored position) when it is shown without a thumb on it.
    Vector2 home {};
    // Shows the ring at home while no thumb holds it: the guided first battle shows where the
    // thumb goes.
    bool showAtRest { false };
    float radius { 110 };
    // How far the physics knob moves at a full push, in world units.
    float reach { 1 };

    void OnPointerDown(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override { Follow(e.position); }
    void OnPointerUp(const PointerEventData&) override { Release(); }
    void OnDisable() override { Release(); }
    // Lets go when its canvas stops taking taps (a panel on top, the map view): a thumb held
    // down then must not go on walking.
    void Update() override;

    // Pushes the knob toward a share (-1..1 per axis, clamped to the circle) of the radius.
    void Push(Vector2 share);
    void Release();
    bool Held() const { return held; }

private:
    bool Live() const;
    void Follow(Vector2 screen);
    void ShowRing();
    bool held { false };
};
