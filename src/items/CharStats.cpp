/*
 * Fills the character sheet from the skill manager's totals, the unit and the equipment screen
 * each time the panel is opened; nothing refreshes it while it stays open. Armour and dodge come
 * from the static functions here. The panel is shown last, when its texts already hold the new
 * values.
 */
#include "items/CharStats.h"

#include "combat/ActiveSpellManager.h"
#include "combat/CombatUnit.h"
#include "core/VT.h"
#include "core/Widgets.h"
#include "items/InventoryShop.h"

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

}

// Defence and bonus are added before the class factor applies: 50 + 10 gives 48 for a Warrior and
// 54 for another class.
float CharStats::Armor(int classChar, float mainDef, float diffDef)
{
    return (mainDef + diffDef) * (classChar == 0 ? WarriorArmor : OtherArmor);
}

// The second branch starts where the first ends, at 10 percent for 100 agility, so the value never
// jumps: 60 gives 6, and 180 gives 80 / 40 + 10 = 12.
float CharStats::Dodge(float agility)
{
    if (agility <= DodgeKnee)
        return agility / DodgeLow;
    return (agility - DodgeKnee) / DodgeHigh + DodgeKnee / DodgeLow;
}

// The cap is applied to the text, not to the dodge field. It is reached at 780 agility: 680 / 40 +
// 10 = 27.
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
    // The hero may not have existed yet at Start, so the search is repeated while the pointer is
    // null.
    if (!Character)
        Character = GameObject::FindWithTag("Player");
    using ASM = ActiveSpellManager;
    const std::array<float, 4> stats { ASM::mainDamage, ASM::mainDef, ASM::mainAgility, ASM::mainIntellect };
    auto* unit = Character ? Character->GetComponent<CombatUnit>() : nullptr;
    // Without a unit the armour is worked out as a Warrior's.
    armor = Armor(unit ? static_cast<int>(unit->curClass) : Warrior, stats[1], ASM::diffDef);
    dodge = Dodge(stats[2]);
    // The equipment screen's slot pictures: helmet, armour, shield, weapon.
    if (InventoryShop* shop = InventoryShop::_internal) {
        Image* equipped[] = { shop->helmetIcon, shop->armorIcon, shop->shieldIcon, shop->weaponIcon };
        Image* icons[] = { helmetIcon, armorIcon, shieldIcon, weaponIcon };
        // A slot without a source picture gets an empty sprite, so no icon stays from an earlier
        // opening.
        for (size_t i = 0; i < 4; ++i)
            if (icons[i])
                icons[i]->sprite = equipped[i] ? equipped[i]->sprite : Sprite {};
    }
    // Without a unit in the scene, the health the skill manager would give one.
    const float health = unit ? unit->StartHealth
        : ASM::instance       ? ASM::instance->plusHealthEquip + 100.f
                              : 0.f;
    const float basicDamage = ASM::instance ? ASM::instance->damageSpell[0] : ASM::Powers()[0];
    Widgets::SetText(textHealth, "Health: <color=green>" + N(health));
    Widgets::SetText(textDamage, "Basic Damage: <color=#FF7300>" + N(basicDamage));
    Widgets::SetText(textStrength, "Strength: <color=#FF3E88>" + N(stats[0]));
    Widgets::SetText(textDefense, "Defense: <color=#4BB0FD>" + N(stats[1]));
    Widgets::SetText(textAgility, "Agility: <color=#00FF3D>" + N(stats[2]));
    Widgets::SetText(textIntelligence, "Intelligence: <color=#426EFF>" + N(stats[3]));
    Widgets::SetText(textArmor, "Armor: <color=#C25DF8>" + N(armor));
    Widgets::SetText(textDodge, DodgeText(dodge));
    if (Panel)
        Panel->SetActive(true);
}
