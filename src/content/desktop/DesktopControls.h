#pragma once

#include "platform/Component.h"
#include "platform/Input.h"

#include <array>

class GameObject;

// The battle's controls as a desktop player expects them, on top of the on-screen ones: arrow
// keys walk like W, A, S and D, the gamepad's left stick walks in eight directions, 1-4 and Space
// (or the gamepad's X, Y, B, RB and A) press the attack bar's buttons the way a finger would, Q
// drinks a potion, Escape (or Start) opens and closes the exit confirmation, and M toggles the
// map view. After a key or a gamepad button the attack bar's buttons show theirs.
//
// It only steers what is already on the screen: directions go into the joystick reader's flags,
// casts are taps on the attack bar's buttons, so locks, cooldowns and panels on top behave as
// they do for a touch. While the controls are not on the screen (a panel over them, the map)
// the hero does not walk.
class DesktopControls : public Component {
public:
    // Stick deflection below which the stick is at rest.
    static constexpr float StickDeadZone = 0.35f;

    // The battle's object "DesktopControls" (a builder step of "SampleScene").
    static void Build();

    void Update() override;
    void OnDisable() override;

    // The joystick flag index (the reader's order: left, right, up, down, up-left, down-left,
    // down-right, up-right) of a stick position, or -1 at rest.
    static int StickSector(Vector2 stick);
    // The attack bar's button for a slot: 0 the basic attack, 1-4 the skill buttons, 5 the
    // potion.
    static GameObject* AttackButton(int slot);
    static constexpr int PotionSlot = 5;
    // What a slot's hint reads for a device ("" for none).
    static const char* KeyHint(int slot, InputDevice device);
    // Taps a slot's button when nothing covers it; returns whether the button took the tap.
    static bool PressAttack(int slot);
    static void ToggleExitPanel();
    static void ToggleMap();

private:
    void Walk();
    void Cast();
    void ReleaseWalk();
    void ShowHints();
    // Whether the controls are on the screen and take taps.
    static bool ControlsShown();

    std::array<bool, 4> arrowsHeld {};
    int stickFlag { -1 };
};
