#pragma once

#include "platform/Component.h"

// On a skill slot button of the HUD: pressing it finishes an appointment into its slot.
class SkillButtonChooseHelper : public Component {

private:
    // Every process-wide field with its value at process start; a restart puts the whole
    // record back, so a field added here is reset with the others. Code uses the names below.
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
