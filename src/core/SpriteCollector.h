#pragma once

#include "platform/Component.h"
#include "platform/Rendering.h"

#include <vector>

// The scene's catalogue of pictures that the logic picks by index: pickups, equipment slot
// placeholders, skill icons and the rune pictures.
class SpriteCollector : public Component {
    struct Statics {
        SpriteCollector* instance { nullptr };
    };
    static Statics statics;
    static const bool resetRegistered;

public:
    static inline SpriteCollector*& instance = statics.instance;

    // Pickup pictures: [0] coin, [1] health potion, [2] gold, [3] gems.
    std::vector<Sprite> spritesForHits;
    // Equipment slot placeholders: helmet, armour, shield, weapon.
    std::vector<Sprite> spritesEquip;
    // Basic-attack icons: [0] warrior, [1] archer.
    std::vector<Sprite> defaultAttackImage;
    // Skill icons by skill id.
    std::vector<Sprite> skillSprite;
    Sprite closeSprite;
    Sprite invisibleSprite;
    // Rare, Epic and Legendary rune.
    std::vector<Sprite> spriteRune;
    Sprite spritePlus;
    Sprite spriteRuneUpgrade;

    void Awake() override { instance = this; }
    void OnDestroy() override;

    // The picture at an index of a list, or an empty sprite (logged) when the scene has none
    // there: a missing picture must not take a panel down.
    static Sprite At(const std::vector<Sprite>& list, int index, const char* listName);
};
