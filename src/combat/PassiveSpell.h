#pragma once

#include "platform/Component.h"

#include <array>
#include <string>

// The player's passive skills: permanent bonuses kept in the profile. Only the first slot,
// "Extra Health", has an effect: its power is added to the maximum health.
class PassiveSpell : public Component {
public:
    static constexpr int Count = 2;
    // Maximum health one level of "Extra Health" adds.
    static constexpr float HealthPerLevel = 25;

    static PassiveSpell* instance;
    static std::array<std::string, Count> nameSpell;
    static std::array<int, Count> idSpell;
    static std::array<float, Count> powerSpell;
    static std::array<int, Count> lvlSpell;

    void Awake() override { instance = this; }
    void OnDestroy() override;

    static void SetStartPassSpell();
    void UpgradePassiveSpell(int _id);
    static void RefreshPower(int id);
};
