#pragma once

#include "platform/Component.h"

#include <string>

class GameObject;
class Image;
class Text;

// The hub's character sheet: the four equipped item icons, the player's health, basic damage,
// the four equipment stats, the armour value and the dodge chance. It only reads.
class CharStats : public Component {
public:
    // Dodge is capped; at the cap the sheet shows a fixed text.
    static constexpr float MaxDodge = 27;

    GameObject* Character { nullptr };
    GameObject* Panel { nullptr };
    Image* helmetIcon { nullptr };
    Image* armorIcon { nullptr };
    Image* shieldIcon { nullptr };
    Image* weaponIcon { nullptr };
    Text* textHealth { nullptr };
    Text* textDamage { nullptr };
    Text* textStrength { nullptr };
    Text* textDefense { nullptr };
    Text* textAgility { nullptr };
    Text* textIntelligence { nullptr };
    Text* textArmor { nullptr };
    Text* textDodge { nullptr };
    float armor { 0 };
    float dodge { 0 };

    void Start() override;
    void OpenPanel();

    // Armour of a class (ClassChar: 0 Warrior) from defence and the protection bonus.
    static float Armor(int classChar, float mainDef, float diffDef);
    // Dodge in percent from agility.
    static float Dodge(float mainAgility);
    static std::string DodgeText(float dodge);
};
