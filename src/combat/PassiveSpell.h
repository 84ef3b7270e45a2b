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

private:
    struct Statics {
        PassiveSpell* instance { nullptr };
        std::array<std::string, Count> nameSpell {};
        std::array<int, Count> idSpell {};
        std::array<float, Count> powerSpell {};
        std::array<int, Count> lvlSpell {};
    };
    static Statics statics;
    static const bool resetRegistered;

public:
    static inline PassiveSpell*& instance = statics.instance;
    static inline std::array<std::string, Count>& nameSpell = statics.nameSpell;
    static inline std::array<int, Count>& idSpell = statics.idSpell;
    static inline std::array<float, Count>& powerSpell = statics.powerSpell;
    static inline std::array<int, Count>& lvlSpell = statics.lvlSpell;

    void Awake() override { instance = this; }
    void OnDestroy() override;

    static void SetStartPassSpell();
    void UpgradePassiveSpell(int _id);
    static void RefreshPower(int id);
};
