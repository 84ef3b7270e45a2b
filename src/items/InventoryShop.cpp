#include "items/InventoryShop.h"

#include "combat/ActiveSpellManager.h"
#include "combat/CombatUnit.h"
#include "core/Currency.h"
#include "core/Events.h"
#include "core/GameGPS.h"
#include "core/Scenes.h"
#include "core/SoundManager.h"
#include "core/UIScript.h"
#include "core/VT.h"
#include "core/Widgets.h"
#include "items/EquipIcon.h"
#include "items/GearUpgrade.h"
#include "items/Inventory.h"
#include "items/InventoryCells.h"
#include "items/InventoryComponent.h"
#include "items/InventoryIcon.h"
#include "items/ItemCatalogue.h"
#include "items/ItemEvents.h"
#include "items/ItemRarity.h"
#include "items/PanelDisassemble.h"

#include "platform/CharacterRig.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/ProcessState.h"
#include "platform/SceneManager.h"
#include "platform/UI.h"

#include <algorithm>
#include <cmath>

InventoryShop::Statics InventoryShop::statics;
const bool InventoryShop::resetRegistered = ProcessState::Register("InventoryShop", [] { statics = {}; });

const std::array<InventoryShop::SlotKeys, 4> InventoryShop::slotKeys { {
    { "Helmet", "helmetName", "HelmetEquip", "isHelmetEquip" },
    { "Armor", "armorName", "ArmorEquip", "isArmorEquip" },
    { "Shield", "shieldName", "ShieldEquip", "isShieldEquip" },
    { "Weapon", "weaponName", "WeaponEquip", "isWeaponEquip" },
} };

namespace {
// How the equipment shows on the unit that wears it: its pictures on the unit's rig and the
// class its weapon gives.
enum class RigSlot { Helmet, Armor, Shield, MeleeWeapon1H, Bow };

// The rig finds item pictures in its collections; every catalogue entry's picture is added to
// the family it belongs to, once per rig.
void FillCollections(CharacterRig& rig)
{
    auto add = [&](CharacterRig::Family family, const std::string& name) {
        auto& list = rig.spriteCollections[static_cast<size_t>(family)];
        if (std::find(list.begin(), list.end(), name) == list.end())
            list.push_back(name);
    };
    for (const CatalogueEntry& e : ItemCatalogue::Main().items) {
        switch (e.type) {
        case ItemCatalogue::TypeHelmet:
        case ItemCatalogue::TypeArmor:
            add(CharacterRig::ArmorFamily, ItemCatalogue::RigSprite(e.id));
            break;
        case ItemCatalogue::TypeShield:
            add(CharacterRig::ShieldFamily, ItemCatalogue::RigSprite(e.spriteId));
            break;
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
    if (id.empty()) {
        rig->Equip(SlotCode(slot), "");
        return;
    }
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

void SetClass(GameObject* unit, ClassChar classChar)
{
    if (auto* cu = unit ? unit->GetComponent<CombatUnit>() : nullptr)
        cu->curClass = classChar;
}

void ResetMainStats()
{
    ActiveSpellManager::mainDamage = 0;
    ActiveSpellManager::mainDef = 0;
    ActiveSpellManager::mainAgility = 0;
    ActiveSpellManager::mainIntellect = 0;
}

std::string Key(const char* family, int i)
{
    return family + std::to_string(i);
}

// "#" custom format: a whole number, nothing for 0.
std::string Hash(float v)
{
    const long long n = std::llround(v);
    return n == 0 ? std::string {} : std::to_string(n);
}

std::string Compare(float shown, float equipped, const char* closer)
{
    const float d = shown - equipped;
    if (d > 0)
        return std::string("(<color=green>+") + VT::StringTransformation(std::fabs(d)) + closer;
    if (d < 0)
        return std::string("(<color=red>-") + VT::StringTransformation(std::fabs(d)) + closer;
    return {};
}

InventoryComponent* TemplateOf(const std::string& id) { return InventoryComponent::Load(InventoryComponent::Folder + "/" + id); }
}

void InventoryShop::Awake()
{
    _internal = this;
    if (stores.empty())
        stores.push_back(&StoreData::Asset("Store"));
    currentStore = stores[0];
    if (!itemColl)
        itemColl = &ItemCatalogue::Main();
    MakeSlots();
    if (PanelAskDisassemble)
        PanelAskDisassemble->SetActive(true);
    if (itemPanel)
        itemPanel->SetActive(false);
    const std::string scene = SceneManager::ActiveSceneName();
    if (scene != Scenes::Hub && scene != Scenes::Init)
        Events::Publish(StageEquipped {});
    isInit = true;
}

void InventoryShop::OnDestroy()
{
    if (_internal == this)
        _internal = nullptr;
}

void InventoryShop::MakeSlots()
{
    Image** images[4] = { &helmetIcon, &armorIcon, &shieldIcon, &weaponIcon };
    for (int s = 0; s < 4; ++s) {
        if (!*images[s]) {
            GameObject* o = GameObject::Create(std::string("Icon") + slotKeys[static_cast<size_t>(s)].type, gameObject());
            o->AddComponent<RectTransform>();
            *images[s] = o->AddComponent<Image>();
        }
        if (!(*images[s])->gameObject()->GetComponent<EquipIcon>())
            (*images[s])->gameObject()->AddComponent<EquipIcon>();
    }
}

Image* InventoryShop::SlotImage(Slot slot) const
{
    switch (slot) {
    case Helmet:
        return helmetIcon;
    case Armor:
        return armorIcon;
    case Shield:
        return shieldIcon;
    default:
        return weaponIcon;
    }
}

EquipIcon* InventoryShop::SlotState(Slot slot) const
{
    Image* image = SlotImage(slot);
    return image ? image->gameObject()->GetComponent<EquipIcon>() : nullptr;
}

int InventoryShop::SlotOf(const std::string& type)
{
    for (size_t s = 0; s < slotKeys.size(); ++s) {
        if (type == slotKeys[s].type)
            return static_cast<int>(s);
    }
    return -1;
}

GameObject* InventoryShop::Player()
{
    if (!Character)
        Character = GameObject::FindWithTag("Player");
    return Character.get();
}

void InventoryShop::Start()
{
    Player();
    isFirstEnter = GameGPS::GetBool("isFirstEnter", isFirstEnter);
    if (isFirstEnter) {
        FirstEquip();
        isFirstEnter = false;
        GameGPS::SetBool("isFirstEnter", false);
        GameGPS::Save();
    } else {
        StartEquip();
    }
}

void InventoryShop::Update()
{
    GameObject* unit = Player();
    auto* fighter = unit ? unit->GetComponent<CombatUnit>() : nullptr;
    if (fighter && fighter->curHealth <= 0)
        Hide();
    if (!Inventory::Active && itemPanel && itemPanel->activeSelf())
        CloseItemPanel();
}

void InventoryShop::SaveSlot(int i)
{
    const StoreItem& s = currentStore->items[static_cast<size_t>(i)];
    GameGPS::SetString(Key("savedName", i), s.name);
    GameGPS::SetString(Key("savedNamePublic", i), s.namepublic);
    GameGPS::SetFloat(Key("savedAgility", i), s.agility);
    GameGPS::SetFloat(Key("savedDamage", i), s.damage);
    GameGPS::SetFloat(Key("savedIntellect", i), s.intellect);
    GameGPS::SetFloat(Key("savedDef", i), s.def);
    GameGPS::SetInt(Key("savedLvl", i), s.lvl);
    GameGPS::SetString(Key("savedType", i), s.type);
    GameGPS::SetString(Key("savedSubtype", i), s.subtype);
}

void InventoryShop::GetEquip(const std::string& name, int lvl, const std::string& type, const std::string& subtype)
{
    alreadyIn = false;
    const std::string variant = StoreData::VariantName(name, lvl);
    if (currentStore->IndexOf(variant) < 0) {
        const StoreItem* levelOne = currentStore->LevelOne(name);
        if (!levelOne) {
            Log::Warn("InventoryShop: no level-1 variant of \"{}\" in the registry; nothing granted", name);
            return;
        }
        const StoreItem scaled = StoreData::Scaled(*levelOne, lvl);
        NewArrayElement(name, levelOne->namepublic, lvl, type, subtype, scaled.damage, scaled.def, scaled.agility,
            scaled.intellect);
    }
    const int i = currentStore->IndexOf(variant);
    if (i < 0) {
        Log::Warn("InventoryShop: the registry is full; {} not granted", variant);
        return;
    }
    StoreItem& slot = currentStore->items[static_cast<size_t>(i)];
    nameItem = slot.namepublic;
    if (InventoryComponent* t = TemplateOf(name)) {
        spriteItem = t->icon;
        // The bag finds templates by their key, so the template now answers to this variant.
        t->item = variant;
    }
    Inventory::AddItem(variant, 1);
    SaveSlot(i);
    GameGPS::Save();
}

void InventoryShop::NewArrayElement(const std::string& name, const std::string& namepublic, int lvl,
    const std::string& type, const std::string& subtype, float damage, float def, float agility, float intellect)
{
    const int i = currentStore->FirstFree();
    if (i < 0)
        return;
    StoreItem& slot = currentStore->items[static_cast<size_t>(i)];
    slot.name = StoreData::VariantName(name, lvl);
    slot.namepublic = namepublic;
    slot.type = type;
    slot.lvl = lvl;
    slot.subtype = subtype;
    slot.damage = damage;
    slot.def = def;
    slot.agility = agility;
    slot.intellect = intellect;
    slot.itemTemplate = TemplateOf(name);
}

void InventoryShop::LoadItems()
{
    StoreData& store = *stores[0];
    for (size_t i = 0; i < store.items.size(); ++i) {
        const int n = static_cast<int>(i);
        if (GameGPS::GetInt(Key("savedLvl", n)) != 0) {
            StoreItem& slot = store.items[i];
            slot.name = GameGPS::GetString(Key("savedName", n));
            slot.namepublic = GameGPS::GetString(Key("savedNamePublic", n));
            slot.agility = GameGPS::GetFloat(Key("savedAgility", n));
            slot.damage = GameGPS::GetFloat(Key("savedDamage", n));
            slot.intellect = GameGPS::GetFloat(Key("savedIntellect", n));
            slot.def = GameGPS::GetFloat(Key("savedDef", n));
            slot.lvl = GameGPS::GetInt(Key("savedLvl", n));
            slot.type = GameGPS::GetString(Key("savedType", n));
            slot.subtype = GameGPS::GetString(Key("savedSubtype", n));
            slot.itemTemplate = TemplateOf(StoreData::BaseId(slot.name, slot.lvl));
        }
        if (store.items[i].name.empty())
            break;
    }
}

void InventoryShop::ShowSlot(Slot slot, const StoreItem* item)
{
    Image* image = SlotImage(slot);
    if (!image)
        return;
    if (item && item->itemTemplate) {
        image->sprite = item->itemTemplate->icon;
        image->color = Color { 1, 1, 1, 1 };
    } else {
        image->sprite = spritesEquip[static_cast<size_t>(slot)];
        image->color = Color { 1, 1, 1, 0.5f };
    }
}

void InventoryShop::EquipRig(Slot slot, const StoreItem& item, const std::string& catalogueId, const std::string& spriteId)
{
    GameObject* unit = Player();
    switch (slot) {
    case Helmet:
        DressRig(unit, RigSlot::Helmet, catalogueId);
        break;
    case Armor:
        DressRig(unit, RigSlot::Armor, catalogueId);
        break;
    case Shield:
        DressRig(unit, RigSlot::Shield, spriteId);
        SetClass(unit, Warrior);
        break;
    case Weapon:
        if (item.subtype == "Bow") {
            DressRig(unit, RigSlot::Bow, spriteId);
            SetClass(unit, Archer);
        } else {
            DressRig(unit, RigSlot::MeleeWeapon1H, spriteId);
            SetClass(unit, Warrior);
        }
        break;
    }
}

void InventoryShop::RemoveRig(Slot slot, const std::string& subtype)
{
    GameObject* unit = Player();
    switch (slot) {
    case Helmet:
        DressRig(unit, RigSlot::Helmet, "");
        break;
    case Armor:
        DressRig(unit, RigSlot::Armor, "");
        break;
    case Shield:
        DressRig(unit, RigSlot::Shield, "");
        break;
    case Weapon:
        DressRig(unit, subtype == "Bow" ? RigSlot::Bow : RigSlot::MeleeWeapon1H, "");
        break;
    }
}

void InventoryShop::FirstEquip()
{
    Inventory::AddItem("HealthPotion", 1);
    float sums[4] {};
    const Slot order[4] = { Helmet, Armor, Shield, Weapon };
    const int indexes[4] = { 3, 2, 1, 0 };
    std::string weaponSubtype;
    for (int n = 0; n < 4; ++n) {
        const Slot slot = order[n];
        const CatalogueEntry* entry = itemColl->At(indexes[n]);
        InventoryComponent* t = entry ? TemplateOf(entry->id) : nullptr;
        StoreItem* found = nullptr;
        for (StoreItem& s : currentStore->items) {
            if (t && s.itemTemplate == t) {
                found = &s;
                break;
            }
        }
        if (!found) {
            Log::Error("InventoryShop: no registry slot for the starting item {}; that slot stays empty",
                entry ? entry->id : std::to_string(indexes[n]));
            continue;
        }
        storeItem = *found;
        sums[0] += found->damage;
        sums[1] += found->def;
        sums[2] += found->agility;
        sums[3] += found->intellect;
        // The starting weapon always goes on as a one-handed melee weapon.
        StoreItem asMelee = *found;
        if (slot == Weapon)
            asMelee.subtype = "Sword";
        EquipRig(slot, asMelee, entry->id, entry->spriteId);
        ShowSlot(slot, found);
        EquipIcon* state = SlotState(slot);
        state->nameIcon = found->name;
        state->lvl = found->lvl;
        state->isEquip = true;
        if (slot == Weapon) {
            state->subtype = found->subtype;
            weaponSubtype = found->subtype;
        }
        const SlotKeys& k = slotKeys[static_cast<size_t>(slot)];
        GameGPS::SetString(k.nameKey, found->name);
        GameGPS::SetInt(k.indexKey, indexes[n]);
        GameGPS::SetBool(k.flagKey, true);
    }
    SetClass(Player(), weaponSubtype == "Bow" ? Archer : Warrior);
    ActiveSpellManager::SetLoadStats(sums[0], sums[1], sums[2], sums[3]);
    GameGPS::Save();
}

StoreItem* InventoryShop::EquippedSlot(const std::string& variant, int index)
{
    const CatalogueEntry* entry = itemColl->At(index);
    if (!entry)
        return nullptr;
    for (StoreItem& s : currentStore->items) {
        if (!s.name.empty() && s.name == variant && s.lvl > 0 && StoreData::BaseId(s.name, s.lvl) == entry->id)
            return &s;
    }
    return nullptr;
}

void InventoryShop::StartEquip()
{
    Player();
    ResetMainStats();
    float sums[4] {};
    for (int n = 0; n < 4; ++n) {
        const Slot slot = static_cast<Slot>(n);
        const SlotKeys& k = slotKeys[static_cast<size_t>(n)];
        EquipIcon* state = SlotState(slot);
        if (!GameGPS::GetBool(k.flagKey)) {
            ShowSlot(slot, nullptr);
            state->isEquip = false;
            continue;
        }
        const int c = GameGPS::GetInt(k.indexKey);
        const std::string variant = GameGPS::GetString(k.nameKey);
        StoreItem* found = EquippedSlot(variant, c);
        const CatalogueEntry* entry = itemColl->At(c);
        if (!found || !entry) {
            Log::Warn("InventoryShop: the saved {} \"{}\" (catalogue {}) has no registry slot; the slot stays empty", k.type,
                variant, c);
            ShowSlot(slot, nullptr);
            state->Clear();
            continue;
        }
        storeItem = *found;
        sums[0] += found->damage;
        sums[1] += found->def;
        sums[2] += found->agility;
        sums[3] += found->intellect;
        EquipRig(slot, *found, entry->id, entry->spriteId);
        ShowSlot(slot, found);
        state->nameIcon = found->name;
        state->lvl = found->lvl;
        state->isEquip = true;
        if (slot == Weapon)
            state->subtype = found->subtype;
    }
    ActiveSpellManager::SetLoadStats(sums[0], sums[1], sums[2], sums[3]);
    GameGPS::Save();
}

void InventoryShop::Equip()
{
    const int s = SlotOf(storeItem.type);
    if (s < 0) {
        Log::Warn("InventoryShop: \"{}\" of type \"{}\" has no equipment slot", storeItem.name, storeItem.type);
        return;
    }
    // The panel can outlive the unit it shows (a drop, a sale); an item not in the bag is not
    // equipped, or it would be had twice.
    if (Inventory::CountItem(storeItem.name) <= 0) {
        Log::Warn("InventoryShop: \"{}\" is not in the bag; nothing equipped", storeItem.name);
        return;
    }
    const Slot slot = static_cast<Slot>(s);
    curIcon = SlotImage(slot);
    EquipIcon* state = SlotState(slot);
    float delta[4] { storeItem.damage, storeItem.def, storeItem.agility, storeItem.intellect };
    if (state->isEquip) {
        const std::string oldBase = StoreData::BaseId(state->nameIcon, state->lvl);
        const int oldLvl = state->lvl;
        GetEquip(oldBase, oldLvl, storeItem.type, storeItem.subtype);
        Inventory::UseItem(storeItem.name, 1);
        if (const StoreItem* old = currentStore->Find(StoreData::VariantName(oldBase, oldLvl))) {
            oldStoreItem = *old;
            delta[0] -= old->damage;
            delta[1] -= old->def;
            delta[2] -= old->agility;
            delta[3] -= old->intellect;
        }
    } else {
        Inventory::UseItem(storeItem.name, 1);
    }
    ShowSlot(slot, &storeItem);
    state->nameIcon = storeItem.name;
    state->lvl = storeItem.lvl;
    state->isEquip = true;
    if (slot == Shield || slot == Weapon)
        state->subtype = storeItem.subtype;
    const SlotKeys& k = slotKeys[static_cast<size_t>(slot)];
    GameGPS::SetString(k.nameKey, storeItem.name);

    const std::string base = StoreData::BaseId(storeItem.name, storeItem.lvl);
    const int e = itemColl->IndexOf(base);
    const CatalogueEntry* entry = itemColl->At(e);
    const std::string id = entry ? entry->id : base;
    const std::string spriteId = entry ? entry->spriteId : base;

    // A bow needs both hands: a shield and a bow never stay equipped together.
    auto pushOut = [&](Slot other) {
        const SlotKeys& ok = slotKeys[static_cast<size_t>(other)];
        StoreItem* equipped = EquippedSlot(GameGPS::GetString(ok.nameKey), GameGPS::GetInt(ok.indexKey));
        EquipIcon* otherState = SlotState(other);
        if (equipped) {
            oldStoreItem = *equipped;
            GetEquip(StoreData::BaseId(equipped->name, equipped->lvl), equipped->lvl, equipped->type, equipped->subtype);
            delta[0] -= equipped->damage;
            delta[1] -= equipped->def;
            delta[2] -= equipped->agility;
            delta[3] -= equipped->intellect;
        }
        RemoveRig(other, equipped ? equipped->subtype : otherState->subtype);
        ShowSlot(other, nullptr);
        otherState->Clear();
        GameGPS::SetBool(ok.flagKey, false);
    };
    if (slot == Helmet || slot == Armor) {
        EquipRig(slot, storeItem, id, spriteId);
    } else if (slot == Shield) {
        if (GameGPS::GetBool(slotKeys[Weapon].flagKey)) {
            const StoreItem* weapon = EquippedSlot(GameGPS::GetString(slotKeys[Weapon].nameKey),
                GameGPS::GetInt(slotKeys[Weapon].indexKey));
            if (weapon && weapon->subtype == "Bow")
                pushOut(Weapon);
        }
        EquipRig(slot, storeItem, id, spriteId);
    } else if (storeItem.subtype == "Bow") {
        if (GameGPS::GetBool(slotKeys[Shield].flagKey))
            pushOut(Shield);
        RemoveRig(Weapon, "Sword");
        EquipRig(slot, storeItem, id, spriteId);
    } else {
        RemoveRig(Weapon, "Bow");
        EquipRig(slot, storeItem, id, spriteId);
    }
    GameGPS::SetInt(k.indexKey, e);
    GameGPS::SetBool(k.flagKey, true);
    SoundManager::_PlaySound(SoundId::Equip);
    ActiveSpellManager::SetLoadStats(delta[0], delta[1], delta[2], delta[3]);
    CloseItemPanel();
}

void InventoryShop::EquipOff()
{
    const int s = SlotOf(storeItem.type);
    if (s < 0)
        return;
    const Slot slot = static_cast<Slot>(s);
    EquipIcon* state = SlotState(slot);
    if (!state->isEquip)
        return;
    const std::string subtype = state->subtype.empty() ? storeItem.subtype : state->subtype;
    ShowSlot(slot, nullptr);
    state->Clear(slot == Helmet);
    RemoveRig(slot, subtype);
    GameGPS::SetBool(slotKeys[static_cast<size_t>(slot)].flagKey, false);
    GetEquip(StoreData::BaseId(storeItem.name, storeItem.lvl), storeItem.lvl, storeItem.type, storeItem.subtype);
    ActiveSpellManager::SetLoadStats(
        -storeItem.damage, -storeItem.def, -storeItem.agility, -storeItem.intellect);
    CloseItemPanel();
}

std::string InventoryShop::StatLines(const StoreItem& shown, const StoreItem* against)
{
    auto line = [&](const char* label, float v, float other, const char* closer) {
        std::string s = std::string("\n") + label + ": <color=#83FBC5>" + VT::StringTransformation(v) + "</color>";
        if (against)
            s += Compare(v, other, closer);
        return s;
    };
    const StoreItem none;
    const StoreItem& o = against ? *against : none;
    return line("Damage", shown.damage, o.damage, "</color>)") + line("Defense", shown.def, o.def, "</color>)")
        + line("Agility", shown.agility, o.agility, ")</color>")
        + line("Intelligence", shown.intellect, o.intellect, "</color>)");
}

void InventoryShop::SetRarity(const std::string& baseId, bool keepState)
{
    const CatalogueEntry* entry = itemColl->Find(baseId);
    if (!entry)
        return;
    const std::string rarity = ItemRarity::FromCode(entry->rarity);
    const int index = ItemRarity::Index(rarity);
    if (imageBG && index >= 0)
        imageBG->sprite = avatarBGSprite[static_cast<size_t>(index)];
    if (keepState)
        return;
    static const int parts[4] = { 10, 25, 40, 65 };
    rarityItem = rarity;
    if (index >= 0)
        sparePartsNum = parts[index];
}

void InventoryShop::ShowPanel(bool equipped)
{
    Widgets::SetText(textTitle, infoTitle);
    Widgets::SetText(textBody, infoBody);
    Widgets::SetText(textCount, infoCount);
    if (imageItem)
        imageItem->sprite = spriteItem;
    Widgets::SetShown(buttonEquip, !equipped);
    Widgets::SetShown(buttonUnequip, equipped);
    const bool unit = Player() != nullptr;
    if (buttonEquip)
        buttonEquip->interactable = unit;
    if (buttonUnequip)
        buttonUnequip->interactable = unit;
    if (itemPanel)
        itemPanel->SetActive(true);
}

void InventoryShop::ShowEquippedPanel(const Sprite& icon)
{
    const std::string base = StoreData::BaseId(storeItem.name, storeItem.lvl);
    const CatalogueEntry* entry = itemColl->Find(base);
    const std::string rarityText = entry ? ItemRarity::Colored(ItemRarity::FromCode(entry->rarity)) : std::string {};
    SetRarity(base, true);
    infoTitle = storeItem.namepublic;
    infoBody = rarityText + "\nLevel: " + std::to_string(storeItem.lvl) + StatLines(storeItem, nullptr);
    infoCount = Hash(static_cast<float>(Inventory::CountItem(storeItem.name)));
    if (imageItem)
        imageItem->sprite = icon;
    ShowPanel(true);
    if (imageItem)
        imageItem->sprite = icon;
    if (SceneManager::ActiveSceneName() != "SampleScene") {
        Widgets::SetShown(buttonDisassemble, false);
        Widgets::SetShown(buttonDisassembleLeg, false);
    }
}

void InventoryShop::ShowBagPanel(const Sprite& icon)
{
    infoCount = Hash(static_cast<float>(Inventory::CountItem(storeItem.name)));
    if (storeItem.name == "HealthPotion") {
        infoTitle = storeItem.namepublic;
        infoBody = storeItem.description;
        spriteItem = icon;
        ShowPanel(false);
        Widgets::SetShown(buttonEquip, false);
        Widgets::SetShown(buttonUnequip, false);
        if (SceneManager::ActiveSceneName() != "SampleScene") {
            Widgets::SetShown(buttonDisassemble, false);
            Widgets::SetShown(buttonDisassembleLeg, false);
        }
        return;
    }
    const int s = SlotOf(storeItem.type);
    const StoreItem* equipped = nullptr;
    if (s >= 0) {
        EquipIcon* state = SlotState(static_cast<Slot>(s));
        if (state && state->isEquip)
            equipped = currentStore->Find(state->nameIcon);
    }
    const std::string base = StoreData::BaseId(storeItem.name, storeItem.lvl);
    const CatalogueEntry* entry = itemColl->Find(base);
    const std::string rarityText = entry ? ItemRarity::Colored(ItemRarity::FromCode(entry->rarity)) : std::string {};
    SetRarity(base, false);
    infoTitle = storeItem.namepublic;
    infoBody = rarityText + "\nLevel: " + std::to_string(storeItem.lvl) + StatLines(storeItem, equipped);
    itemToDisassemble = storeItem.name;
    if (storeItem.itemTemplate)
        spriteItem = storeItem.itemTemplate->icon;
    ShowPanel(false);
    if (imageItem)
        imageItem->sprite = icon;
    if (SceneManager::ActiveSceneName() != "SampleScene") {
        const bool legendary = rarityItem == "Legendary";
        Widgets::SetShown(buttonDisassemble, !legendary);
        Widgets::SetShown(buttonDisassembleLeg, legendary);
        Widgets::SetText(textDisassemble, Hash(static_cast<float>(sparePartsNum)));
        Widgets::SetText(textLegParts, VT::StringTransformation(static_cast<float>(sparePartsNum)));
        Widgets::SetText(textLegEssence, VT::StringTransformation(1));
    }
}

void InventoryShop::Click(const std::string& type)
{
    GameObject* slotObject = nullptr;
    for (int s = 0; s < 4; ++s) {
        if (slotKeys[static_cast<size_t>(s)].type == type)
            slotObject = SlotImage(static_cast<Slot>(s))->gameObject();
    }
    EquipIcon* state = slotObject ? slotObject->GetComponent<EquipIcon>() : nullptr;
    if (!state || !state->isEquip)
        return;
    StoreItem* found = currentStore->Find(state->nameIcon);
    if (!found)
        return;
    storeItem = *found;
    ShowEquippedPanel(found->itemTemplate ? found->itemTemplate->icon : Sprite {});
}

void InventoryShop::ItemInfo(InventoryIcon* icon)
{
    if (!icon)
        return;
    StoreItem* found = currentStore->Find(icon->item);
    if (!found)
        return;
    storeItem = *found;
    const Sprite sprite = icon->iconImage ? icon->iconImage->sprite : Sprite {};
    // While the upgrade panel is open a tapped item is handed to it instead of a panel.
    if (GearUpgrade::isOpen && storeItem.name != "HealthPotion") {
        const CatalogueEntry* entry = itemColl->Find(StoreData::BaseId(storeItem.name, storeItem.lvl));
        GearUpgrade::Select(storeItem, sprite, entry ? ItemRarity::Index(ItemRarity::FromCode(entry->rarity)) : -1);
        return;
    }
    ShowBagPanel(sprite);
}

void InventoryShop::CloseItemPanel()
{
    if (itemPanel)
        itemPanel->SetActive(false);
}

void InventoryShop::CloseUpgrade()
{
    if (GearUpgrade::isOpen && GearUpgrade::instance)
        GearUpgrade::instance->Close();
}

void InventoryShop::OpenPanelDisassemble()
{
    if (PanelDisassemble::instance)
        PanelDisassemble::OpenPanel(spriteItem);
    else if (PanelAskDisassemble)
        PanelAskDisassemble->SetActive(true);
    SoundManager::_PlaySound(SoundId::MenuOpen);
}

void InventoryShop::Disassemble()
{
    if (itemToDisassemble.empty() || Inventory::CountItem(itemToDisassemble) <= 0) {
        Log::Warn("InventoryShop: nothing to disassemble (\"{}\" is not in the bag)", itemToDisassemble);
        return;
    }
    if (rarityItem == "Legendary")
        Currency::PlusEssence(1);
    Inventory::UseItem(itemToDisassemble, 1);
    CloseItemPanel();
    Currency::PlusSpare(sparePartsNum);
    sparePartsNum = 0;
    if (PanelAskDisassemble)
        PanelAskDisassemble->SetActive(false);
    Events::Publish(ItemDisassembled {});
    GameGPS::Save();
    SoundManager::_PlaySound(SoundId::Disassemble);
}

void InventoryShop::Hide()
{
    screenActive = false;
    tradeActive = false;
    if (shopping)
        shopping->SetActive(false);
    CloseItemPanel();
    tradeLock = false;
    if (Inventory::_internal)
        Inventory::_internal->isLock = false;
}

// ---- trade grid ----

void InventoryShop::Setup(Inventory* inventory)
{
    bag = inventory;
    if (tradeGrid.cells.empty()) {
        GameObject* area = tradeArea ? tradeArea : gameObject();
        tradeGrid.Build(area, false);
    }
    tradeGrid.FreeAll();
    if (buttonExit)
        buttonExit->onClick.AddListener([this] { Hide(); });
    if (buttonSort)
        buttonSort->onClick.AddListener([this] { SortTrade(); });
    if (buttonCancel)
        buttonCancel->onClick.AddListener([this] { ShopCancel(); });
    if (buttonApply)
        buttonApply->onClick.AddListener([this] { ShopApply(); });
    Hide();
    ShopCancel();
}

InventoryIcon* InventoryShop::TradeIconOf(const std::string& item) const
{
    for (InventoryIcon* i : tradeIcons) {
        if (i->item == item)
            return i;
    }
    return nullptr;
}

void InventoryShop::AddTrade(const std::string& item, int count)
{
    InventoryShop* shop = _internal;
    if (!shop || count <= 0 || item.empty())
        return;
    InventoryComponent* t = shop->bag ? shop->bag->TemplateOf(item) : nullptr;
    if (!t) {
        Log::Warn("InventoryShop --> item: [ {} ] | Предмет(ы) добавить невозможно! Запрашиваемого предмета не существует!", item);
        return;
    }
    if (InventoryIcon* same = shop->TradeIconOf(item)) {
        if (same->counter + count <= t->limit) {
            same->counter += count;
            same->ShowCount();
        }
        return;
    }
    auto target = shop->tradeGrid.Search(t->size);
    if (target.empty()) {
        Log::Warn("InventoryShop --> item: [ {} ] count: [ {} ] | Предмет(ы) добавить невозможно! В инвентаре нет места!", item,
            count);
        return;
    }
    GameObject* area = shop->tradeArea ? shop->tradeArea : shop->gameObject();
    InventoryIcon* made = InventoryIcon::Make(t->size, area, item, count);
    made->iconImage->sprite = t->icon;
    made->isInventory = false;
    made->isInside = true;
    for (InventoryCells* c : target)
        c->Occupy(item);
    made->cells = target;
    made->rectTransform->anchoredPosition = InventoryGrid::Midpoint(target);
    shop->tradeIcons.push_back(made);
}

void InventoryShop::UseTrade(const std::string& item, int count)
{
    InventoryShop* shop = _internal;
    if (!shop || count <= 0)
        return;
    InventoryIcon* found = shop->TradeIconOf(item);
    if (!found)
        return;
    found->counter -= count;
    if (found->counter > 0) {
        found->ShowCount();
        return;
    }
    for (InventoryCells* c : found->cells)
        c->Free();
    shop->tradeIcons.erase(std::remove(shop->tradeIcons.begin(), shop->tradeIcons.end(), found), shop->tradeIcons.end());
    if (shop->selectedTrade == found)
        shop->selectedTrade = nullptr;
    Destroy(found->gameObject());
}

void InventoryShop::Open(const std::string& storeName)
{
    for (InventoryIcon* i : tradeIcons)
        Destroy(i->gameObject());
    tradeIcons.clear();
    tradeGrid.FreeAll();
    StoreData* chosen = nullptr;
    for (StoreData* s : stores) {
        if (s->storeName == storeName)
            chosen = s;
    }
    if (!chosen) {
        Log::Warn("InventoryShop: no registry named \"{}\"", storeName);
        return;
    }
    currentStore = chosen;
    for (const StoreItem& slot : currentStore->items) {
        if (slot.count > 0 && slot.itemTemplate)
            AddTrade(slot.itemTemplate->gameObject()->name, slot.count);
    }
    tradeActive = true;
    screenActive = true;
    if (bag)
        bag->Show(false);
}

void InventoryShop::SortTrade()
{
    tradeGrid.FreeAll();
    for (InventoryIcon* i : tradeIcons) {
        auto target = tradeGrid.Search(i->size);
        if (target.empty())
            target = i->cells;
        for (InventoryCells* c : target)
            c->Occupy(i->item);
        i->cells = target;
        i->rectTransform->anchoredPosition = InventoryGrid::Midpoint(target);
    }
}

void InventoryShop::StartTrade(InventoryIcon* icon)
{
    if (!tradeActive || !icon)
        return;
    selectedTrade = icon;
    if (buttonApply)
        buttonApply->interactable = true;
    if (buttonCancel)
        buttonCancel->interactable = true;
    if (sliderShop) {
        sliderShop->wholeNumbers = true;
        sliderShop->minValue = 1;
        sliderShop->maxValue = static_cast<float>(icon->counter);
        sliderShop->SetValueWithoutNotify(1);
        sliderShop->gameObject()->SetActive(true);
    }
    if (textShopCount) {
        textShopCount->text = "Количество: 1";
        textShopCount->gameObject()->SetActive(true);
    }
    Widgets::SetText(textPrice, std::to_string(icon->isInventory ? sell : buy));
    Widgets::SetText(textShopTitle, icon->item);
}

void InventoryShop::ShopApply()
{
    InventoryIcon* icon = selectedTrade;
    if (!icon)
        return;
    const int n = sliderShop ? static_cast<int>(sliderShop->value()) : 1;
    const std::string item = icon->item;
    if (icon->isInventory) {
        Inventory::UseItem(item, n);
        Inventory::AdjustMoney(sell);
        AddTrade(item, n);
    } else {
        if (Inventory::Money < buy) {
            UIScript::Alert("Not enough money");
            return;
        }
        Inventory::AddItem(item, n);
        Inventory::AdjustMoney(-buy);
        UseTrade(item, n);
    }
    ShopCancel();
}

void InventoryShop::ShopCancel()
{
    selectedTrade = nullptr;
    if (buttonApply)
        buttonApply->interactable = false;
    if (buttonCancel)
        buttonCancel->interactable = false;
    if (sliderShop)
        sliderShop->gameObject()->SetActive(false);
    if (textShopCount)
        textShopCount->gameObject()->SetActive(false);
    Widgets::SetText(textPrice, "-- // --");
    Widgets::SetText(textShopTitle, "-- // --");
}
