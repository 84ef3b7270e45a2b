// Connects the items to the combat unit: the rig's equipment slots and their pictures, the
// class, the health the potion restores, and the skills' main stats.
#include "combat/ActiveSpellManager.h"
#include "combat/CombatUnit.h"
#include "content/Content.h"
#include "content/items/ItemArt.h"
#include "items/ItemCatalogue.h"
#include "items/ItemLinks.h"

#include "platform/CharacterRig.h"
#include "platform/GameObject.h"

#include <algorithm>

namespace {
// The rig finds item pictures in its collections; every catalogue entry's picture is added to
// the family it belongs to, once per rig.
void FillCollections(CharacterRig& rig)
{
    // FillCollections runs again with each picture put on, so a name already in the list is left
    // out; otherwise the collections would grow at every equip.
    auto add = [&](CharacterRig::Family family, const std::string& name) {
        auto& list = rig.spriteCollections[static_cast<size_t>(family)];
        if (std::find(list.begin(), list.end(), name) == list.end())
            list.push_back(name);
    };
    for (const CatalogueEntry& e : ItemCatalogue::Main().items) {
        switch (e.type) {
        case ItemCatalogue::TypeHelmet:
        case ItemCatalogue::TypeArmor:
            // Helmets and armour are entered under the item id, shields and weapons under the
            // sprite id. EquipRig builds its picture name from the id it is given, so that id has
            // to be of the same kind to match an entry.
            add(CharacterRig::ArmorFamily, ItemArt::RigName(e.id));
            break;
        case ItemCatalogue::TypeShield:
            add(CharacterRig::ShieldFamily, ItemArt::RigName(e.spriteId));
            break;
        default:
            add(e.itemClass == ItemCatalogue::ClassBow ? CharacterRig::BowFamily : CharacterRig::Melee1HFamily,
                ItemArt::RigName(e.spriteId));
            break;
        }
    }
}

int SlotCode(ItemLinks::RigSlot slot)
{
    switch (slot) {
    case ItemLinks::RigSlot::Helmet:
        return CharacterRig::HelmetSlot;
    case ItemLinks::RigSlot::Armor:
        return CharacterRig::ArmorSlot;
    case ItemLinks::RigSlot::Shield:
        return CharacterRig::ShieldSlot;
    case ItemLinks::RigSlot::Bow:
        return CharacterRig::BowSlot;
    default:
        return CharacterRig::MeleeWeapon1HSlot;
    }
}

// Puts an item's picture on the unit, or clears the slot when id is empty. The result only says
// whether the unit has a CombatUnit: false without one, and true even when there is no rig to
// dress.
bool EquipRig(GameObject& unit, ItemLinks::RigSlot slot, const std::string& id)
{
    auto* cu = unit.GetComponent<CombatUnit>();
    if (!cu)
        return false;
    // A unit that does not fight (the hub's hero) has not taken its rig; it is dressed on the
    // rig itself.
    CharacterRig* rig = cu->AnimationManager ? cu->AnimationManager : unit.GetComponent<CharacterRig>();
    if (!rig)
        return true;
    if (id.empty()) {
        // Clearing goes straight to the rig, for fighting and non-fighting units alike.
        rig->Equip(SlotCode(slot), "");
        return true;
    }
    // Has to come before the picture is put on, since the rig looks it up in its collections.
    FillCollections(*rig);
    const std::string picture = ItemArt::RigName(id);
    if (!cu->AnimationManager) {
        rig->Equip(SlotCode(slot), picture);
        return true;
    }
    // A unit that has taken its rig is dressed through its CombatUnit, not on the rig directly.
    switch (slot) {
    case ItemLinks::RigSlot::Helmet:
        cu->EquipHelmet(picture);
        break;
    case ItemLinks::RigSlot::Armor:
        cu->EquipArmor(picture);
        break;
    case ItemLinks::RigSlot::Shield:
        cu->EquipShield(picture);
        break;
    case ItemLinks::RigSlot::Bow:
        cu->EquipBow(picture);
        break;
    case ItemLinks::RigSlot::MeleeWeapon1H:
        cu->EquipMeleeWeapon1H(picture);
        break;
    }
    return true;
}

// The step is registered while this constant is initialised; the links are set only when the step
// itself runs.
const bool added = Content::Add(106, "items.combat", [] {
    ItemLinks::equipRig = EquipRig;
    ItemLinks::setClass = [](GameObject& unit, int classChar) {
        auto* cu = unit.GetComponent<CombatUnit>();
        if (cu)
            cu->curClass = static_cast<ClassChar>(classChar);
        return cu != nullptr;
    };
    ItemLinks::setLoadStats = [](float damage, float def, float agility, float intellect) {
        ActiveSpellManager::SetLoadStats(damage, def, agility, intellect);
    };
    ItemLinks::resetMainStats = [] {
        ActiveSpellManager::mainDamage = 0;
        ActiveSpellManager::mainDef = 0;
        ActiveSpellManager::mainAgility = 0;
        ActiveSpellManager::mainIntellect = 0;
    };
    // The values are told apart by position alone: damage, def, agility, intellect, the same order
    // that setLoadStats takes.
    ItemLinks::mainStats = [] {
        return std::array<float, 4> { ActiveSpellManager::mainDamage, ActiveSpellManager::mainDef,
            ActiveSpellManager::mainAgility, ActiveSpellManager::mainIntellect };
    };
    // An empty optional means that the unit has no CombatUnit, which keeps that case apart from a
    // health of 0.
    ItemLinks::curHealth = [](GameObject& unit) -> std::optional<float> {
        if (auto* cu = unit.GetComponent<CombatUnit>())
            return cu->curHealth;
        return std::nullopt;
    };
    ItemLinks::startHealth = [](GameObject& unit) -> std::optional<float> {
        if (auto* cu = unit.GetComponent<CombatUnit>())
            return cu->StartHealth;
        return std::nullopt;
    };
    // Adds delta as given, without comparing the result with StartHealth; false means that the
    // unit has no CombatUnit.
    ItemLinks::heal = [](GameObject& unit, float delta) {
        auto* cu = unit.GetComponent<CombatUnit>();
        if (cu)
            cu->curHealth += delta;
        return cu != nullptr;
    };
});
}
