#pragma once

#include "platform/Component.h"

// On a skill slot button of the HUD: pressing it finishes an appointment into its slot.
class SkillButtonChooseHelper : public Component {
    struct Statics {
        SkillButtonChooseHelper* instance { nullptr };
    };
    static Statics statics;
    static const bool resetRegistered;

public:
    static inline SkillButtonChooseHelper*& instance = statics.instance;
    // The slot index of the button.
    int id { 1 };

    void Awake() override;
    void OnDestroy() override;
    void AppointSkillFinish();
};
