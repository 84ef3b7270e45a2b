#pragma once

#include "platform/Component.h"

class Button;
class GameObject;
class Image;
class Text;

// The potion button of the stage: drinking a potion heals a third of the hero's maximum health,
// then the button cools down.
class SupplyObj : public Component {
public:
    static constexpr const char* Potion = "HealthPotion";
    static constexpr float HealShare = 0.33f;

    Button* healthPotionObj { nullptr };
    Image* HPImage { nullptr };
    Text* HpCountText { nullptr };
    Text* timerText { nullptr };
    // The player unit, found by the tag "Player" while missing.
    GameObject* Character { nullptr };
    // Cooldown left, in seconds, and its length (a scene setting).
    float timerHP { 0 };
    float CDHP { 10 };

    void Start() override;
    void Update() override;

    void SupplyHP();

private:
    void FindCharacter();
};
