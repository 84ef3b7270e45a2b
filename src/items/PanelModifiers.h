#pragma once

#include "platform/Component.h"

#include <array>

class Button;
class GameObject;
class Text;

// The rune picker of the stage panel: arms one rune for the next stage. Arming takes the rune
// from the balance in memory only; the battle start saves the balances, which spends it, and
// disarming before that gives it back.
class PanelModifiers : public Component {
public:
    static constexpr int RuneCount = 3;
    static constexpr int None = 999;

private:
    struct Statics {
        PanelModifiers* instance { nullptr };
        int idAppoint { PanelModifiers::None };
    };
    static Statics statics;
    static const bool resetRegistered;

public:
    static inline PanelModifiers*& instance = statics.instance;
    // The armed rune: 0 rare, 1 epic, 2 legendary; None when no rune is armed.
    static inline int& idAppoint = statics.idAppoint;

    GameObject* Panel { nullptr };
    std::array<Text*, RuneCount> textModifier {};
    std::array<Text*, RuneCount> countModifier {};
    std::array<Text*, RuneCount> textButton {};
    std::array<Button*, RuneCount> btnModifier {};

    void Awake() override;
    void OnDestroy() override;

    void OpenPanel();
    // Rune button m: arms rune m, or disarms it when it is the armed one.
    void SelectRune(int m);

private:
    void Refresh();
};
