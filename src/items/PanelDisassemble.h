#pragma once

#include "platform/Component.h"
#include "platform/Rendering.h"

class Button;
class GameObject;
class Image;

// The disassembly confirmation: the item's icon and an accept button that runs the equipment
// store's Disassemble. Lives on an object that stays active; `Panel` is what shows and hides.
class PanelDisassemble : public Component {
public:
    static constexpr float HiddenScale = 0.01f;
    static constexpr float PopInStep = 0.06666666f;

private:
    struct Statics {
        PanelDisassemble* instance { nullptr };
    };
    static Statics statics;
    static const bool resetRegistered;

public:
    static inline PanelDisassemble*& instance = statics.instance;

    GameObject* Panel { nullptr };
    Image* imageIcon { nullptr };
    Button* buttonAccept { nullptr };

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    static void OpenPanel(const Sprite& icon);
    void Open(const Sprite& icon);
    void Close();
    // The accept button.
    void Accept();

private:
    // The panel was shown by Open (with its icon), not by someone activating it directly.
    bool openedWithIcon { false };
};
