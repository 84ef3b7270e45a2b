#pragma once

#include "platform/Component.h"

#include <string>

// The state of one equipment slot.
class EquipIcon : public Component {
    struct Statics {
        EquipIcon* instance { nullptr };
    };
    static Statics statics;
    static const bool resetRegistered;

public:
    // The last slot created.
    static inline EquipIcon*& instance = statics.instance;

    // Variant name of the equipped item, "" when empty.
    std::string nameIcon;
    // Its level, 0 when empty.
    int lvl { 0 };
    // The weapon kind, for the weapon slot.
    std::string subtype;
    bool isEquip { false };

    void Awake() override { instance = this; }
    void OnDestroy() override
    {
        if (instance == this)
            instance = nullptr;
    }
    void Clear(bool keepSubtype = false)
    {
        nameIcon.clear();
        lvl = 0;
        isEquip = false;
        if (!keepSubtype)
            subtype.clear();
    }
};
