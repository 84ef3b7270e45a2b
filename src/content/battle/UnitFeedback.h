#pragma once

#include "platform/Component.h"
#include "platform/Math.h"

class CanvasGroup;
class CombatUnit;

// What a player sees of a unit's hits and death, beside the rules that the combat unit keeps:
// a white flash and a short knock of the sprite when it is struck (the body stays where it is),
// a shake of the camera when the hero is, a health bar that fades in once the unit is hurt and
// out again when it is whole, and a body that lies where an enemy fell and fades away after its
// death clip instead of vanishing with it. It listens to the unit's events; nothing it does
// changes the fight.
class UnitFeedback : public Component {
public:
    static constexpr float FlashSeconds = 0.14f;
    static constexpr float KnockSeconds = 0.12f;
    // World units the sprite moves away from the blow at the knock's start.
    static constexpr float KnockDistance = 0.14f;
    static constexpr float ShakeSeconds = 0.22f;
    static constexpr float ShakeAmplitude = 0.12f;
    static constexpr float BarFadeInSeconds = 0.15f;
    static constexpr float BarFadeOutSeconds = 0.6f;
    // How long a health bar stays after its unit is whole again before it fades.
    static constexpr float BarHoldSeconds = 1;
    static constexpr float CorpseFadeSeconds = 0.8f;

    void Awake() override;
    void LateUpdate() override;

    void Struck(float amount, bool dodged);
    // Leaves the fallen enemy's last picture to fade where it lay.
    void LeaveBody();

    float flash { 0 };
    float knock { 0 };
    Vector2 knockAway {};
    float barAlpha { 0 };
    float barHold { 0 };

private:
    // The view last written with no flash and no knock, while the unit stays at rest in it.
    GameObject* settledView { nullptr };
    CombatUnit* Unit() const;
    void StepBar(float dt);
    // Where the blow came from: the hero for an enemy, the nearest enemy for the hero.
    Vector2 AwayFromBlow() const;
};

// A fallen unit's last picture, fading out over its seconds and then gone.
class FadingBody : public Component {
public:
    float seconds { UnitFeedback::CorpseFadeSeconds };
    void Update() override;

private:
    float age { 0 };
};
