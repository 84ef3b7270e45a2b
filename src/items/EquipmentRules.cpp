/*
 * Keeps the rules for wearing items: which store keys a slot uses, which item must give way to
 * another, and how the wearer's rig and class follow. Read and the Write functions take their keys
 * from one table indexed by slot. PutOn and TakeOff change only the wearer; saving the slot,
 * adjusting the stat totals and emptying the slot that PushedOut names are separate calls. Find
 * leads from a slot's saved keys back to the item in the bag.
 */
#include "items/EquipmentRules.h"

#include "combat/ActiveSpellManager.h"
#include "combat/CombatUnit.h"
#include "core/GameGPS.h"
#include "items/ItemCatalogue.h"
#include "items/StoreData.h"

#include "platform/CharacterRig.h"
#include "platform/GameObject.h"

#include <algorithm>

// The row order must match the values of Slot: SlotOf returns a row number, and the functions
// below cast a Slot to the row index.
const std::array<EquipmentRules::SlotKeys, 4> EquipmentRules::slotKeys { {
    { "Helmet", "helmetName", "HelmetEquip", "isHelmetEquip" },
    { "Armor", "armorName", "ArmorEquip", "isArmorEquip" },
    { "Shield", "shieldName", "ShieldEquip", "isShieldEquip" },
    { "Weapon", "weaponName", "WeaponEquip", "isWeaponEquip" },
} };

namespace {
// Where an item shows on the rig of the unit that wears it.
enum class RigSlot { Helmet, Armor, Shield, MeleeWeapon1H, Bow };

// The rig finds item pictures in its collections; every catalogue entry's picture is added to
// the family it belongs to, once per rig.
void FillCollections(CharacterRig& rig)
{
    // This runs again each time an item is put on, so names already listed are skipped and the
    // collections do not grow.
    auto add = [&](CharacterRig::Family family, const std::string& name) {
        auto& list = rig.spriteCollections[static_cast<size_t>(family)];
        if (std::find(list.begin(), list.end(), name) == list.end())
            list.push_back(name);
    };
    // Helmets and armour are listed under the entry's own id, shields and weapons under its sprite
    // id. PutOn passes the same kind of identifier for each slot; mixing them up could ask the rig
    // for a picture that its collections lack.
    for (const CatalogueEntry& e : ItemCatalogue::Main().items) {
        switch (e.type) {
        case ItemCatalogue::TypeHelmet:
        case ItemCatalogue::TypeArmor:
            add(CharacterRig::ArmorFamily, ItemCatalogue::RigSprite(e.id));
            break;
        case ItemCatalogue::TypeShield:
            add(CharacterRig::ShieldFamily, ItemCatalogue::RigSprite(e.spriteId));
            break;
        // Every remaining type counts as a weapon: a bow by its class, anything else as one-handed
        // melee.
        default:
            add(e.itemClass == ItemCatalogue::ClassBow ? CharacterRig::BowFamily
                                                       : CharacterRig::Melee1HFamily,
                ItemCatalogue::RigSprite(e.spriteId));
            break;
        }
    }
}

int SlotCode(RigSlot slot)
{
    switch (slot) {
    case RigSlot::Helmet:
        return CharacterRig::HelmetSlot;
    case RigSlot::Armor:
        return CharacterRig::ArmorSlot;
    case RigSlot::Shield:
        return CharacterRig::ShieldSlot;
    case RigSlot::Bow:
        return CharacterRig::BowSlot;
    default:
        return CharacterRig::MeleeWeapon1HSlot;
    }
}

// Puts an item (by its rig identifier) on a slot of the unit's rig; an empty identifier
// removes what the slot holds.
void DressRig(GameObject* unit, RigSlot slot, const std::string& id)
{
    auto* cu = unit ? unit->GetComponent<CombatUnit>() : nullptr;
    // A unit that does not fight (the hub's hero) has not taken its rig; it is dressed on the
    // rig itself.
    CharacterRig* rig = cu && cu->AnimationManager ? cu->AnimationManager
        : unit                                     ? unit->GetComponent<CharacterRig>()
                                                   : nullptr;
    if (!rig)
        return;
    // Removing needs no picture, so it goes straight to the rig, for a fighting unit too, and
    // leaves the collections alone.
    if (id.empty()) {
        rig->Equip(SlotCode(slot), "");
        return;
    }
    // The picture must be in the collections before the rig is asked to show it.
    FillCollections(*rig);
    const std::string picture = ItemCatalogue::RigSprite(id);
    if (!cu || !cu->AnimationManager) {
        rig->Equip(SlotCode(slot), picture);
        return;
    }
    switch (slot) {
    case RigSlot::Helmet:
        cu->EquipHelmet(picture);
        break;
    case RigSlot::Armor:
        cu->EquipArmor(picture);
        break;
    case RigSlot::Shield:
        cu->EquipShield(picture);
        break;
    case RigSlot::Bow:
        cu->EquipBow(picture);
        break;
    case RigSlot::MeleeWeapon1H:
        cu->EquipMeleeWeapon1H(picture);
        break;
    }
}
}

// An unknown type gives -1, which must not be cast to a Slot: it would index outside the table.
int EquipmentRules::SlotOf(const std::string& type)
{
    for (size_t s = 0; s < slotKeys.size(); ++s) {
        if (type == slotKeys[s].type)
            return static_cast<int>(s);
    }
    return -1;
}

EquipmentRules::Stats EquipmentRules::Stats::Of(const StoreItem& item)
{
    return { item.damage, item.def, item.agility, item.intellect };
}

EquipmentRules::Stats& EquipmentRules::Stats::operator+=(const Stats& other)
{
    damage += other.damage;
    def += other.def;
    agility += other.agility;
    intellect += other.intellect;
    return *this;
}

EquipmentRules::Stats& EquipmentRules::Stats::operator-=(const Stats& other)
{
    damage -= other.damage;
    def -= other.def;
    agility -= other.agility;
    intellect -= other.intellect;
    return *this;
}

EquipmentRules::Stats EquipmentRules::Stats::operator-() const
{
    return { -damage, -def, -agility, -intellect };
}

void EquipmentRules::AddToMainStats(const Stats& stats)
{
    ActiveSpellManager::SetLoadStats(stats.damage, stats.def, stats.agility, stats.intellect);
}

// The totals are process-wide and keep their values across scenes until they are set to zero here.
void EquipmentRules::ClearMainStats()
{
    ActiveSpellManager::mainDamage = 0;
    ActiveSpellManager::mainDef = 0;
    ActiveSpellManager::mainAgility = 0;
    ActiveSpellManager::mainIntellect = 0;
}

// The name and index are returned even for an empty slot, where they may be left over from an
// earlier item, so check filled first.
EquipmentRules::Saved EquipmentRules::Read(Slot slot)
{
    const SlotKeys& k = slotKeys[static_cast<size_t>(slot)];
    return { GameGPS::GetBool(k.flagKey), GameGPS::GetString(k.nameKey), GameGPS::GetInt(k.indexKey) };
}

void EquipmentRules::WriteName(Slot slot, const std::string& variant)
{
    GameGPS::SetString(slotKeys[static_cast<size_t>(slot)].nameKey, variant);
}

// The name is not written here. Filling a slot takes WriteName as well, or Find would pair the new
// index with the previous name.
void EquipmentRules::WriteFilled(Slot slot, int catalogueIndex)
{
    const SlotKeys& k = slotKeys[static_cast<size_t>(slot)];
    GameGPS::SetInt(k.indexKey, catalogueIndex);
    GameGPS::SetBool(k.flagKey, true);
}

// Clearing the flag is enough, because it alone decides whether the slot counts as filled; the
// name and index stay in the store.
void EquipmentRules::WriteEmpty(Slot slot)
{
    GameGPS::SetBool(slotKeys[static_cast<size_t>(slot)].flagKey, false);
}

// Returns the first bag item whose name is the saved variant and whose base id is that of the
// catalogue entry, or null when the index has no entry or nothing matches. The pointer refers to
// an element of store.items, so it is good only while that element stays in place.
StoreItem* EquipmentRules::Find(
    StoreData& store, const ItemCatalogue& catalogue, const std::string& variant, int index)
{
    const CatalogueEntry* entry = catalogue.At(index);
    if (!entry)
        return nullptr;
    for (StoreItem& s : store.items) {
        // The cheap tests come first, so BaseId is not called for a nameless item or one without a
        // level.
        if (!s.name.empty() && s.name == variant && s.lvl > 0
            && StoreData::BaseId(s.name, s.lvl) == entry->id)
            return &s;
    }
    return nullptr;
}

// A bow and a shield exclude each other. Putting on a shield names Weapon if a bow is worn, and
// putting on a bow names Shield if that slot is filled; a sword with a shield, or a helmet with
// anything, pushes out nothing. The slot is only reported here, not emptied.
std::optional<EquipmentRules::Slot> EquipmentRules::PushedOut(
    Slot slot, const StoreItem& item, StoreData& store, const ItemCatalogue& catalogue)
{
    if (slot == Shield) {
        const Saved weapon = Read(Weapon);
        if (!weapon.filled)
            return std::nullopt;
        // The saved keys do not tell the weapon's kind, so the item itself is looked up. If it is
        // no longer in the bag, nothing is pushed out.
        const StoreItem* bow = Find(store, catalogue, weapon.variant, weapon.catalogueIndex);
        return bow && bow->subtype == "Bow" ? std::optional<Slot> { Weapon } : std::nullopt;
    }
    if (slot == Weapon && item.subtype == "Bow" && Read(Shield).filled)
        return Shield;
    return std::nullopt;
}

void EquipmentRules::PutOn(GameObject* wearer, Slot slot, const StoreItem& item,
    const std::string& catalogueId, const std::string& spriteId)
{
    switch (slot) {
    case Helmet:
        DressRig(wearer, RigSlot::Helmet, catalogueId);
        break;
    case Armor:
        DressRig(wearer, RigSlot::Armor, catalogueId);
        break;
    case Shield:
        DressRig(wearer, RigSlot::Shield, spriteId);
        // A shield cannot stay with a bow, so its wearer becomes a Warrior even before a melee
        // weapon is put on.
        SetClass(wearer, Warrior);
        break;
    case Weapon:
        if (item.subtype == "Bow") {
            DressRig(wearer, RigSlot::Bow, spriteId);
            SetClass(wearer, Archer);
        } else {
            DressRig(wearer, RigSlot::MeleeWeapon1H, spriteId);
            SetClass(wearer, Warrior);
        }
        break;
    }
}

// The class is left as it was: a unit whose bow comes off stays an Archer until a shield or a
// melee weapon is put on.
void EquipmentRules::TakeOff(GameObject* wearer, Slot slot, const std::string& subtype)
{
    switch (slot) {
    case Helmet:
        DressRig(wearer, RigSlot::Helmet, "");
        break;
    case Armor:
        DressRig(wearer, RigSlot::Armor, "");
        break;
    case Shield:
        DressRig(wearer, RigSlot::Shield, "");
        break;
    case Weapon:
        // Bows and melee weapons share one equipment slot but sit on different rig slots, so the
        // subtype must be that of the item coming off, or its picture would stay on the unit.
        DressRig(wearer, subtype == "Bow" ? RigSlot::Bow : RigSlot::MeleeWeapon1H, "");
        break;
    }
}

// A null wearer, or one without a CombatUnit, is passed over, so PutOn can dress a bare rig
// through the same path.
void EquipmentRules::SetClass(GameObject* wearer, ClassChar classChar)
{
    if (auto* cu = wearer ? wearer->GetComponent<CombatUnit>() : nullptr)
        cu->curClass = classChar;
}
