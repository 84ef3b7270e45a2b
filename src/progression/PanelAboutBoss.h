#pragma once

#include "platform/Component.h"

#include <string>

class GameObject;
class Text;

// Explains the boss ability of the level selected in the stage panel.
class PanelAboutBoss : public Component {
    struct Statics {
        PanelAboutBoss* instance { nullptr };
    };
    static Statics statics;
    static const bool resetRegistered;

public:
    static inline PanelAboutBoss*& instance = statics.instance;

    GameObject* Panel { nullptr };
    Text* textInfo { nullptr };

    void Awake() override;
    void OnDestroy() override;

    void OpenPanel();
    // The ability text of PanelSelectDiff's published boss; empty for a boss without one.
    static std::string GetAbilityDesc();
};
