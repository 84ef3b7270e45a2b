#include "items/CharStats.h"

#include "core/VT.h"
#include "progression/ProgressionLinks.h"

#include "platform/GameObject.h"
#include "platform/UI.h"

namespace {
constexpr float WarriorArmor = 0.8f;
constexpr float OtherArmor = 0.9f;
// Dodge grows by one percent per DodgeLow agility up to DodgeKnee, then per DodgeHigh.
constexpr float DodgeKnee = 100;
constexpr float DodgeLow = 10;
constexpr float DodgeHigh = 40;

std::string N(float v)
{
    return VT::StringTransformation(v);
}

void SetText(Text* t, const std::string& s)
{
    if (t)
        t->text = s;
}
}

float CharStats::Armor(int classChar, float mainDef, float diffDef)
{
    return (mainDef + diffDef) * (classChar == 0 ? WarriorArmor : OtherArmor);
}

float CharStats::Dodge(float agility)
{
    if (agility <= DodgeKnee)
        return agility / DodgeLow;
    return (agility - DodgeKnee) / DodgeHigh + DodgeKnee / DodgeLow;
}

std::string CharStats::DodgeText(float d)
{
    if (d < MaxDodge)
        return "Dodge Chance: <color=#D2FF00>" + VT::FormatPlaces(d, 1) + "%";
    return "Dodge Chance: <color=#D2FF00>27%</color> (MAX)";
}

void CharStats::Start()
{
    if (Panel)
        Panel->SetActive(false);
    if (!Character)
        Character = GameObject::FindWithTag("Player");
}

void CharStats::OpenPanel()
{
    if (!Character)
        Character = GameObject::FindWithTag("Player");
    auto stats = ProgressionLinks::MainStats();
    armor = Armor(ProgressionLinks::ClassOf(Character), stats[1], ProgressionLinks::DiffDef());
    dodge = Dodge(stats[2]);
    auto sprites = ProgressionLinks::EquipSlotSprites();
    Image* icons[] = { helmetIcon, armorIcon, shieldIcon, weaponIcon };
    for (size_t i = 0; i < 4; ++i)
        if (icons[i])
            icons[i]->sprite = sprites[i];
    SetText(textHealth, "Health: <color=green>" + N(ProgressionLinks::StartHealth(Character)));
    SetText(textDamage, "Basic Damage: <color=#FF7300>" + N(ProgressionLinks::SkillDamage(0)));
    SetText(textStrength, "Strength: <color=#FF3E88>" + N(stats[0]));
    SetText(textDefense, "Defense: <color=#4BB0FD>" + N(stats[1]));
    SetText(textAgility, "Agility: <color=#00FF3D>" + N(stats[2]));
    SetText(textIntelligence, "Intelligence: <color=#426EFF>" + N(stats[3]));
    SetText(textArmor, "Armor: <color=#C25DF8>" + N(armor));
    SetText(textDodge, DodgeText(dodge));
    if (Panel)
        Panel->SetActive(true);
}
