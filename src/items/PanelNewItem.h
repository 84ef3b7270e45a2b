#pragma once

#include "platform/Component.h"
#include "platform/Rendering.h"

#include <string>

class GameObject;
class Image;
class Text;

// Announces what a craft, an upgrade, an advertisement or a gem-shop exchange gave: a text and
// a picture ("Default" layout), or the contents of a bought chest ("1Chest" to "3Chest").
class PanelNewItem : public Component {
    struct Statics {
        PanelNewItem* instance { nullptr };
        int goldChest = 0;
        int hpChest = 0;
        int runeChest = 0;
    };
    static Statics statics;
    static const bool resetRegistered;

public:
    static inline PanelNewItem*& instance = statics.instance;
    // The pop-in: the panel grows from this scale by PopInStep a frame while shown.
    static constexpr float HiddenScale = 0.01f;
    static constexpr float PopInStep = 0.06666666f;
    static constexpr int ChestLayouts = 3;

    // The panel, with the child layouts "1Chest", "2Chest", "3Chest" and "Default".
    GameObject* PanelItem { nullptr };
    Text* textItem { nullptr };
    Image* imageItem { nullptr };

    // The gem shop's last chest amounts (Shop.goldChest, hpChest, runeChest); the shop wires
    // them, and without it the chest layouts show 0.
    static inline int& goldChest = statics.goldChest;
    static inline int& hpChest = statics.hpChest;
    static inline int& runeChest = statics.runeChest;

    void Awake() override;
    void OnDestroy() override;
    void Update() override;

    void OpenPanel(const std::string& text, const Sprite& sprite);
    // chestNum 0, 1 or 2 selects "1Chest", "2Chest" or "3Chest".
    void OpenPanel(int chestNum, const Sprite& armor1, const Sprite& armor2, const std::string& name1,
        const std::string& name2);

    // The static forms used by the parts that announce; they do nothing while the scene has no
    // panel.
    static void Show(const std::string& text, const Sprite& sprite);

private:
    GameObject* Layout(const std::string& name) const;
    void ShowOnly(const std::string& name);
};
