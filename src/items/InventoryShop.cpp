/*
 * Runs the equipment screen: it moves item variants between the bag and the equipment slots and
 * keeps the registry, the saved records and the main stats in step. A tap on an icon or a slot
 * copies the registry slot into storeItem, and the panels, Equip and EquipOff work from that copy.
 * Awake has to run first, since it sets the registry, the catalogue and the slot images the rest
 * relies on. Items going back to the bag pass through GetEquip, which makes a registry slot when
 * the variant has none. Trade calls are handed on to the trade grid.
 */
#include "items/InventoryShop.h"

#include "combat/CombatUnit.h"
#include "core/Currency.h"
#include "core/Events.h"
#include "core/GameGPS.h"
#include "core/Scenes.h"
#include "core/SoundManager.h"
#include "items/EquipIcon.h"
#include "items/GearUpgrade.h"
#include "items/Inventory.h"
#include "items/InventoryComponent.h"
#include "items/InventoryIcon.h"
#include "items/ItemCatalogue.h"
#include "items/ItemEvents.h"
#include "items/ItemRarity.h"
#include "items/PanelDisassemble.h"
#include "items/RegistrySaves.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/ProcessState.h"
#include "platform/SceneManager.h"
#include "platform/UI.h"

InventoryShop::Statics InventoryShop::statics;
// The reset assigns a fresh value to the same object, so the static references in the header stay
// bound and see the defaults again.
const bool InventoryShop::resetRegistered = ProcessState::Register("InventoryShop", [] { statics = {}; });

namespace {
using Stats = EquipmentRules::Stats;

// The spare parts that disassembling an item yields, by rarity index.
constexpr int SpareParts[4] = { 10, 25, 40, 65 };
}

void InventoryShop::Awake()
{
    _internal = this;
    // A scene may have filled the list already; adding the asset only when it is empty also
    // guarantees that stores[0] exists.
    if (stores.empty())
        stores.push_back(&StoreData::Asset("Store"));
    currentStore = stores[0];
    if (!itemColl)
        itemColl = &ItemCatalogue::Main();
    MakeSlots();
    if (PanelAskDisassemble)
        PanelAskDisassemble->SetActive(true);
    panel.Close();
    const std::string scene = SceneManager::ActiveSceneName();
    if (scene != Scenes::Hub && scene != Scenes::Init)
        Events::Publish(StageEquipped {});
    isInit = true;
}

void InventoryShop::OnDestroy()
{
    // Only the registered screen clears the pointer, so destroying an older screen after a newer
    // one has woken leaves the newer one registered.
    if (_internal == this)
        _internal = nullptr;
}

void InventoryShop::MakeSlots()
{
    // Pointers to the fields themselves, so that an image made here is stored where the scene left
    // null. The order has to match slotKeys, which is read with the same index for the object's
    // name.
    Image** images[4] = { &helmetIcon, &armorIcon, &shieldIcon, &weaponIcon };
    for (int s = 0; s < 4; ++s) {
        if (!*images[s]) {
            GameObject* o = GameObject::Create(
                std::string("Icon") + slotKeys[static_cast<size_t>(s)].type, gameObject());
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

// Gives null when the slot has no image. After MakeSlots each slot has an image with an EquipIcon,
// which is why the equipping methods use the result unchecked; they must not run before Awake.
EquipIcon* InventoryShop::SlotState(Slot slot) const
{
    Image* image = SlotImage(slot);
    return image ? image->gameObject()->GetComponent<EquipIcon>() : nullptr;
}

GameObject* InventoryShop::Player()
{
    // Searched again whenever the reference is empty, so a unit that appears after this screen is
    // still found. Until then the result can be null.
    if (!Character)
        Character = GameObject::FindWithTag("Player");
    return Character.get();
}

void InventoryShop::Start()
{
    Player();
    isFirstEnter = GameGPS::GetBool("isFirstEnter", isFirstEnter);
    // The starting equipment is given once. The flag is saved only after FirstEquip has run, and
    // later starts restore the saved slots instead.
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
    // This repeats on each update while the unit has no health left, so Hide has to stay harmless
    // when called again.
    if (fighter && fighter->curHealth <= 0)
        Hide();
    if (!Inventory::Active && panel.IsOpen())
        CloseItemPanel();
}

// Makes sure the variant has a registry slot, adds one unit to the bag under the variant's name
// and saves that slot. An existing slot is reused with the stats it holds; a missing one is built
// from the level-1 variant scaled to the level. When there is no level-1 variant or no free slot,
// it logs a warning and returns before the bag is touched.
void InventoryShop::GetEquip(
    const std::string& name, int lvl, const std::string& type, const std::string& subtype)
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
        NewArrayElement(name, levelOne->namepublic, lvl, type, subtype, scaled.damage, scaled.def,
            scaled.agility, scaled.intellect);
    }
    // Looked up again because NewArrayElement returns silently when no slot is free; a negative
    // index here means just that.
    const int i = currentStore->IndexOf(variant);
    if (i < 0) {
        Log::Warn("InventoryShop: the registry is full; {} not granted", variant);
        return;
    }
    StoreItem& slot = currentStore->items[static_cast<size_t>(i)];
    nameItem = slot.namepublic;
    if (InventoryComponent* t = InventoryComponent::Of(name)) {
        spriteItem = t->icon;
        // The bag finds templates by their key, so the template now answers to this variant.
        t->item = variant;
    }
    Inventory::AddItem(variant, 1);
    RegistrySaves::Write(*currentStore, i);
    GameGPS::Save();
}

void InventoryShop::NewArrayElement(const std::string& name, const std::string& namepublic, int lvl,
    const std::string& type, const std::string& subtype, float damage, float def, float agility,
    float intellect)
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
    // Looked up by the base name, not the variant name, so variants of one item at different
    // levels share a template.
    slot.itemTemplate = InventoryComponent::Of(name);
}

void InventoryShop::LoadItems()
{
    // Needs a registry in the list: Awake adds one when the scene has set none.
    RegistrySaves::Read(*stores[0]);
}

void InventoryShop::ShowSlot(Slot slot, const StoreItem* item)
{
    Image* image = SlotImage(slot);
    if (!image)
        return;
    // An item without a template is drawn like an empty slot, with the placeholder at half
    // opacity.
    if (item && item->itemTemplate) {
        image->sprite = item->itemTemplate->icon;
        image->color = Color { 1, 1, 1, 1 };
    } else {
        image->sprite = spritesEquip[static_cast<size_t>(slot)];
        image->color = Color { 1, 1, 1, 0.5f };
    }
}

// Equips the starting set from the first four catalogue entries, 3 for the helmet down to 0 for
// the weapon, and puts one potion in the bag. An entry that has no registry slot is logged and
// skipped, and the others still go on. The stats of those found are summed and added to the main
// stats once, after the loop.
void InventoryShop::FirstEquip()
{
    Inventory::AddItem("HealthPotion", 1);
    Stats sums;
    const Slot order[4] = { Helmet, Armor, Shield, Weapon };
    const int indexes[4] = { 3, 2, 1, 0 };
    std::string weaponSubtype;
    for (int n = 0; n < 4; ++n) {
        const Slot slot = order[n];
        const CatalogueEntry* entry = itemColl->At(indexes[n]);
        InventoryComponent* t = entry ? InventoryComponent::Of(entry->id) : nullptr;
        StoreItem* found = nullptr;
        for (StoreItem& s : currentStore->items) {
            // The template is tested first, since a null one would otherwise match any registry
            // slot that has no template either.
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
        sums += Stats::Of(*found);
        // The starting weapon always goes on as a one-handed melee weapon.
        StoreItem asMelee = *found;
        if (slot == Weapon)
            asMelee.subtype = "Sword";
        EquipmentRules::PutOn(Player(), slot, asMelee, entry->id, entry->spriteId);
        ShowSlot(slot, found);
        EquipIcon* state = SlotState(slot);
        state->nameIcon = found->name;
        state->lvl = found->lvl;
        state->isEquip = true;
        if (slot == Weapon) {
            state->subtype = found->subtype;
            weaponSubtype = found->subtype;
        }
        // The name and the catalogue index are written separately, and StartEquip needs both to
        // find the item again.
        EquipmentRules::WriteName(slot, found->name);
        EquipmentRules::WriteFilled(slot, indexes[n]);
    }
    // If the weapon was skipped the subtype is still empty, and the class becomes Warrior.
    EquipmentRules::SetClass(Player(), weaponSubtype == "Bow" ? Archer : Warrior);
    EquipmentRules::AddToMainStats(sums);
    GameGPS::Save();
}

StoreItem* InventoryShop::EquippedSlot(const std::string& variant, int index)
{
    return EquipmentRules::Find(*currentStore, *itemColl, variant, index);
}

void InventoryShop::StartEquip()
{
    Player();
    // The totals are cleared before the restored items are summed and added, so running this again
    // does not count the equipment twice.
    EquipmentRules::ClearMainStats();
    Stats sums;
    for (int n = 0; n < 4; ++n) {
        const Slot slot = static_cast<Slot>(n);
        EquipIcon* state = SlotState(slot);
        const EquipmentRules::Saved saved = EquipmentRules::Read(slot);
        if (!saved.filled) {
            ShowSlot(slot, nullptr);
            state->isEquip = false;
            continue;
        }
        StoreItem* found = EquippedSlot(saved.variant, saved.catalogueIndex);
        const CatalogueEntry* entry = itemColl->At(saved.catalogueIndex);
        if (!found || !entry) {
            Log::Warn("InventoryShop: the saved {} \"{}\" (catalogue {}) has no registry slot; the slot "
                      "stays empty",
                slotKeys[static_cast<size_t>(n)].type, saved.variant, saved.catalogueIndex);
            // Only the picture and the icon's state are emptied here; the saved record is not
            // rewritten.
            ShowSlot(slot, nullptr);
            state->Clear();
            continue;
        }
        storeItem = *found;
        sums += Stats::Of(*found);
        EquipmentRules::PutOn(Player(), slot, *found, entry->id, entry->spriteId);
        ShowSlot(slot, found);
        state->nameIcon = found->name;
        state->lvl = found->lvl;
        state->isEquip = true;
        if (slot == Weapon)
            state->subtype = found->subtype;
    }
    EquipmentRules::AddToMainStats(sums);
    GameGPS::Save();
}

void InventoryShop::PushOut(Slot slot, Stats& delta)
{
    // The item is found through the saved record, not the icon's state, so the record must not be
    // emptied before this point.
    const EquipmentRules::Saved saved = EquipmentRules::Read(slot);
    StoreItem* equipped = EquippedSlot(saved.variant, saved.catalogueIndex);
    EquipIcon* state = SlotState(slot);
    if (equipped) {
        oldStoreItem = *equipped;
        GetEquip(StoreData::BaseId(equipped->name, equipped->lvl), equipped->lvl, equipped->type,
            equipped->subtype);
        delta -= Stats::Of(*equipped);
    }
    // Without a registry slot the subtype comes from the icon's state, so the state may be cleared
    // only after this call.
    EquipmentRules::TakeOff(Player(), slot, equipped ? equipped->subtype : state->subtype);
    ShowSlot(slot, nullptr);
    state->Clear();
    EquipmentRules::WriteEmpty(slot);
}

// Moves the panel's item from the bag into its slot. The stat change is gathered in delta: it
// starts as the new item's stats, then loses those of the item it replaces and of one pushed out
// of another slot. It is applied once near the end, so a weapon of damage 12 replacing one of
// damage 8 adds 4.
void InventoryShop::Equip()
{
    const int s = SlotOf(storeItem.type);
    if (s < 0) {
        Log::Warn(
            "InventoryShop: \"{}\" of type \"{}\" has no equipment slot", storeItem.name, storeItem.type);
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
    Stats delta = Stats::Of(storeItem);
    if (state->isEquip) {
        // The slot's item goes back to the bag before the new one leaves it.
        const std::string oldBase = StoreData::BaseId(state->nameIcon, state->lvl);
        const int oldLvl = state->lvl;
        GetEquip(oldBase, oldLvl, storeItem.type, storeItem.subtype);
        Inventory::UseItem(storeItem.name, 1);
        if (const StoreItem* old = currentStore->Find(StoreData::VariantName(oldBase, oldLvl))) {
            oldStoreItem = *old;
            delta -= Stats::Of(*old);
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
    EquipmentRules::WriteName(slot, storeItem.name);

    const std::string base = StoreData::BaseId(storeItem.name, storeItem.lvl);
    const int e = itemColl->IndexOf(base);
    const CatalogueEntry* entry = itemColl->At(e);
    // An item outside the catalogue is put on with its base identifier as both id and sprite.
    const std::string id = entry ? entry->id : base;
    const std::string spriteId = entry ? entry->spriteId : base;
    // Choosing one item can empty a different slot, as with a bow and a shield. PushOut also
    // lowers delta, so it has to come before the main stats are changed.
    if (auto other = EquipmentRules::PushedOut(slot, storeItem, *currentStore, *itemColl))
        PushOut(*other, delta);
    // The hand that held the other kind of weapon is emptied.
    if (slot == Weapon)
        EquipmentRules::TakeOff(Player(), Weapon, storeItem.subtype == "Bow" ? "Sword" : "Bow");
    // Put on after the removals above, so that they act on the rig before the new item is there.
    EquipmentRules::PutOn(Player(), slot, storeItem, id, spriteId);
    // Completes the record whose name was written above; StartEquip skips a slot that is not
    // marked as filled.
    EquipmentRules::WriteFilled(slot, e);
    SoundManager::_PlaySound(SoundId::Equip);
    EquipmentRules::AddToMainStats(delta);
    CloseItemPanel();
}

// Empties the slot of the panel's item and gives one unit back through GetEquip. The unit returned
// and the stats subtracted both come from storeItem, so it must still be the item in the slot, as
// it is after Click.
void InventoryShop::EquipOff()
{
    const int s = SlotOf(storeItem.type);
    if (s < 0)
        return;
    const Slot slot = static_cast<Slot>(s);
    EquipIcon* state = SlotState(slot);
    // An empty slot ends here, before a unit is granted; going on would hand out an item that was
    // not worn.
    if (!state->isEquip)
        return;
    // Read before the state is cleared. Equip records a subtype only for shields and weapons, so
    // an empty one falls back to that of the panel's item.
    const std::string subtype = state->subtype.empty() ? storeItem.subtype : state->subtype;
    ShowSlot(slot, nullptr);
    state->Clear(slot == Helmet);
    EquipmentRules::TakeOff(Player(), slot, subtype);
    EquipmentRules::WriteEmpty(slot);
    GetEquip(
        StoreData::BaseId(storeItem.name, storeItem.lvl), storeItem.lvl, storeItem.type, storeItem.subtype);
    EquipmentRules::AddToMainStats(-Stats::Of(storeItem));
    CloseItemPanel();
}

void InventoryShop::SetRarity(const CatalogueEntry* entry)
{
    if (!entry)
        return;
    rarityItem = ItemRarity::FromCode(entry->rarity);
    const int index = ItemRarity::Index(rarityItem);
    // A negative index must not reach the four-entry table. Index 2, for example, gives 40 parts.
    if (index >= 0)
        sparePartsNum = SpareParts[index];
}

void InventoryShop::ShowEquippedPanel(const Sprite& icon)
{
    const CatalogueEntry* entry = itemColl->Find(StoreData::BaseId(storeItem.name, storeItem.lvl));
    panel.ShowEquipped(storeItem, entry, Inventory::CountItem(storeItem.name), icon, Player() != nullptr);
}

void InventoryShop::ShowBagPanel(const Sprite& icon)
{
    const int count = Inventory::CountItem(storeItem.name);
    // The potion has a panel of its own, so the slot comparison and the rarity lookup below are
    // skipped for it.
    if (storeItem.name == "HealthPotion") {
        spriteItem = icon;
        panel.ShowPotion(storeItem, count, icon, Player() != nullptr);
        return;
    }
    const int s = SlotOf(storeItem.type);
    // Stays null when the type has no slot or the slot is empty; the panel then has nothing to
    // compare with.
    const StoreItem* equipped = nullptr;
    if (s >= 0) {
        EquipIcon* state = SlotState(static_cast<Slot>(s));
        if (state && state->isEquip)
            equipped = currentStore->Find(state->nameIcon);
    }
    const CatalogueEntry* entry = itemColl->Find(StoreData::BaseId(storeItem.name, storeItem.lvl));
    SetRarity(entry);
    // Kept by name, because Disassemble runs later and uses it to check the bag again.
    itemToDisassemble = storeItem.name;
    // OpenPanelDisassemble passes this picture on when the player asks to disassemble the item.
    if (storeItem.itemTemplate)
        spriteItem = storeItem.itemTemplate->icon;
    panel.ShowBagItem(storeItem, equipped, entry, count, icon, Player() != nullptr,
        { sparePartsNum, rarityItem == "Legendary" });
}

void InventoryShop::Click(const std::string& type)
{
    const int s = SlotOf(type);
    EquipIcon* state = s >= 0 ? SlotState(static_cast<Slot>(s)) : nullptr;
    if (!state || !state->isEquip)
        return;
    StoreItem* found = currentStore->Find(state->nameIcon);
    if (!found)
        return;
    // EquipOff works from this copy, so it has to be taken before the panel offers its buttons.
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
        // An item without a catalogue entry is passed with -1 in place of a rarity index.
        GearUpgrade::Select(
            storeItem, sprite, entry ? ItemRarity::Index(ItemRarity::FromCode(entry->rarity)) : -1);
        return;
    }
    ShowBagPanel(sprite);
}

void InventoryShop::CloseItemPanel()
{
    panel.Close();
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
    // The bag is checked again because the item may have left it since the panel was shown;
    // without a unit to use up, no parts or essence are paid.
    if (itemToDisassemble.empty() || Inventory::CountItem(itemToDisassemble) <= 0) {
        Log::Warn("InventoryShop: nothing to disassemble (\"{}\" is not in the bag)", itemToDisassemble);
        return;
    }
    // The essence comes on top of the spare parts. Both depend on the values SetRarity stored when
    // the bag panel was shown.
    if (rarityItem == "Legendary")
        Currency::PlusEssence(1);
    Inventory::UseItem(itemToDisassemble, 1);
    CloseItemPanel();
    Currency::PlusSpare(sparePartsNum);
    // Cleared once paid out; SetRarity fills it again when the next bag item is shown.
    sparePartsNum = 0;
    if (PanelAskDisassemble)
        PanelAskDisassemble->SetActive(false);
    Events::Publish(ItemDisassembled {});
    GameGPS::Save();
    SoundManager::_PlaySound(SoundId::Disassemble);
}

// Closes the trade and the item panel and releases the locks of both the trade and the bag. Update
// calls it when the unit has no health left, Setup calls it at the start, and the trade grid
// reaches it through its callback.
void InventoryShop::Hide()
{
    screenActive = false;
    trade.Close();
    CloseItemPanel();
    tradeLock = false;
    if (Inventory::_internal)
        Inventory::_internal->isLock = false;
}

// ---- trade grid ----

void InventoryShop::Setup(Inventory* inventory)
{
    // The callback holds this pointer; the trade grid is a member, so it lives no longer than the
    // screen it calls.
    trade.Setup(inventory, gameObject(), [this] { Hide(); });
    Hide();
    trade.Cancel();
}

void InventoryShop::AddTrade(const std::string& item, int count)
{
    // The static entry points do nothing while no screen is registered.
    if (_internal)
        _internal->trade.Add(item, count);
}

void InventoryShop::UseTrade(const std::string& item, int count)
{
    if (_internal)
        _internal->trade.Use(item, count);
}

void InventoryShop::Open(const std::string& storeName)
{
    // Runs before the name is looked up, so an unknown name also clears the trade, while the
    // current registry stays as it was.
    trade.Clear();
    StoreData* chosen = nullptr;
    // The loop does not stop at a match, so of several registries with the same name the last one
    // is taken.
    for (StoreData* s : stores) {
        if (s->storeName == storeName)
            chosen = s;
    }
    if (!chosen) {
        Log::Warn("InventoryShop: no registry named \"{}\"", storeName);
        return;
    }
    // This switches the registry for the whole screen: later lookups, grants and equipping use the
    // chosen one too.
    currentStore = chosen;
    trade.Offer(*currentStore);
    screenActive = true;
    if (bag)
        bag->Show(false);
}

void InventoryShop::SortTrade()
{
    trade.Sort();
}

void InventoryShop::StartTrade(InventoryIcon* icon)
{
    trade.StartTrade(icon);
}

void InventoryShop::ShopApply()
{
    trade.Apply();
}

void InventoryShop::ShopCancel()
{
    trade.Cancel();
}
