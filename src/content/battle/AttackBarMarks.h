#pragma once

#include "platform/Component.h"

#include <array>
#include <string>

class GameObject;
class Image;
class Text;

// What the attack bar's skill slots tell a player beyond their pictures: a locked slot shows a
// dimmed padlock (it opens at a higher stage level), an empty one is dimmed with nothing in it,
// and a skill that is cooling down counts its seconds left in the middle of its button. Neither
// a locked nor an empty slot takes a press (the bar itself makes them not interactable); their
// buttons keep their size, so the touch targets stay as they are.
class AttackBarMarks : public Component {
public:
    // The hub's padlock, the one its skill slots show.
    static constexpr const char* LockSprite = "progression/lock";
    // How much of a slot's colour shows while it is locked or empty.
    static constexpr float DimmedAlpha = 0.45f;

    enum class Slot { Ready, Empty, Locked };

    // Adds the padlocks and the countdowns to the four skill buttons of the scene's bar.
    static void Build(GameObject* bar);

    // What a skill slot (1 to 4) holds now.
    static Slot StateOf(int slot);
    // The whole seconds a slot's cooldown has left, as shown ("" when it is ready): "8" at the
    // start of an 8 s cooldown, "1" in its last second.
    static std::string CountdownText(float fill, float cooldown);

    void LateUpdate() override;

    std::array<Image*, 4> locks {};
    std::array<Text*, 4> countdowns {};
};
