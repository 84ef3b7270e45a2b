#pragma once

#include "platform/Component.h"

#include <array>
#include <vector>

class CombatUnit;
class Image;

// The attack bar: the basic-attack button and four skill buttons, their icons, locks by
// progress, cooldown refill, and the pulse while the player picks a slot on the skill screen.
class AttackButtons : public Component {
public:
    static constexpr float LockedAlpha = 0.35f;
    static constexpr float DimmedAlpha = 0.25f;

private:
    struct Statics {
        AttackButtons* instance { nullptr };
        std::array<float, 4> fillButton {};
        bool isLerpBG { false };
        std::array<int, 4> lvlOpen { 0, 2, 4, 5 };
    };
    static Statics statics;
    static const bool resetRegistered;

public:
    static inline AttackButtons*& instance = statics.instance;
    Image* defaultAttackBG { nullptr };
    // Cooldown images of skill buttons 1 to 4; each carries its button.
    std::array<Image*, 4> specialAttack {};
    static inline std::array<float, 4>& fillButton = statics.fillButton;
    std::vector<Image*> BGLerp;
    // [0] basic attack, [1] to [4] skill buttons 1 to 4.
    std::array<Image*, 5> imageSkill {};
    CombatUnit* Character { nullptr };
    static inline bool& isLerpBG = statics.isLerpBG;
    static inline std::array<int, 4>& lvlOpen = statics.lvlOpen;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void LerpBG(int id);
    void GetIcon();
    void SetColorSkillButton();

private:
    float PulseAmount() const;
    uint64_t endOfFrameHook { 0 };
};
