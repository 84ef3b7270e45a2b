/*
 * Runs one attempt to raise a selected bag item by a level, paid in gold and rune upgrades. Select
 * puts the item, its icon and its rarity into the shared statics; while the panel is visible,
 * Update shows price, gains and chance for that selection on each frame. Upgrade works the same
 * numbers out again through Compute, rolls, swaps the unit on success, then charges and saves. A
 * failed attempt keeps the selection for another try, while success and Open both clear it.
 */
#include "items/GearUpgrade.h"

#include "core/Currency.h"
#include "core/Events.h"
#include "core/GameGPS.h"
#include "core/SoundManager.h"
#include "core/SpriteCollector.h"
#include "core/UIScript.h"
#include "core/VT.h"
#include "items/Inventory.h"
#include "items/InventoryShop.h"
#include "items/ItemEvents.h"
#include "items/ItemRarity.h"
#include "items/PanelNewItem.h"
#include "items/ProgressionData.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/ProcessState.h"
#include "platform/Random.h"
#include "platform/UI.h"

#include <algorithm>

GearUpgrade::Statics GearUpgrade::statics;
// The struct is overwritten in place, so the public references bound to its fields (instance,
// isOpen, item and the rest) stay valid after a reset.
const bool GearUpgrade::resetRegistered = ProcessState::Register("GearUpgrade", [] { statics = {}; });

namespace {
constexpr const char* Potion = "HealthPotion";

const ProgressionData::UpgradePrice& PriceOf(int rarityIndex)
{
    // An index outside 0 to 3 takes the nearest end: -1 reads entry 0 and 7 reads entry 3, so the
    // array is not read out of bounds.
    return ProgressionData::Main().upgrade[static_cast<size_t>(std::clamp(rarityIndex, 0, 3))];
}

std::string N(float v)
{
    return VT::StringTransformation(v);
}
}

int GearUpgrade::Chance(int lvl)
{
    const ProgressionData& d = ProgressionData::Main();
    if (lvl <= d.alwaysUpTo)
        return 100;
    // Past alwaysUpTo each level costs one percentage point: level 30 gives 70, unless floor is
    // higher.
    return std::max(100 - lvl, d.floor);
}

int GearUpgrade::PriceRunes(int rarityIndex, int lvl)
{
    const auto& p = PriceOf(rarityIndex);
    return p.runesPerLevel * lvl + p.runesBase;
}

int GearUpgrade::PriceGold(int rarityIndex, int lvl)
{
    const auto& p = PriceOf(rarityIndex);
    return p.goldPerLevel * lvl + p.goldBase;
}

std::array<float, 4> GearUpgrade::Gains(const StoreItem& v)
{
    // Damage and defence gain 20 percent, agility and intellect 13: damage 50 shows about +10,
    // agility 100 about +13. These numbers feed the panel text; Upgrade passes the store a level,
    // not stats.
    return { v.damage * 1.2f - v.damage, v.def * 1.2f - v.def, v.agility * 1.13f - v.agility,
        v.intellect * 1.13f - v.intellect };
}

bool GearUpgrade::Select(const StoreItem& variant, const Sprite& icon, int rarityIndex)
{
    // A refused item returns before anything is assigned, so an earlier selection stays as it was.
    if (variant.name == Potion || variant.name.empty())
        return false;
    if (rarityIndex < 0 || rarityIndex > 3) {
        Log::Warn("GearUpgrade: {} has no rarity ({}); it cannot be upgraded", variant.name, rarityIndex);
        return false;
    }
    item = variant;
    imageArmor = icon;
    rarity = rarityIndex;
    isAppoint = true;
    return true;
}

void GearUpgrade::Awake()
{
    instance = this;
}

void GearUpgrade::Start()
{
    if (Panel)
        Panel->SetActive(false);
}

void GearUpgrade::OnDestroy()
{
    // The pointer is cleared only by the panel it names, so destroying an older panel does not
    // unregister a newer one.
    if (instance == this)
        instance = nullptr;
    isOpen = false;
}

void GearUpgrade::Open()
{
    // A selection left from an earlier visit is dropped, so the panel starts by asking for an
    // item.
    isAppoint = false;
    if (Panel)
        Panel->SetActive(true);
    isOpen = true;
    SoundManager::_PlaySound(SoundId::MenuOpen);
    if (Inventory* bag = Inventory::_internal)
        bag->Show(true);
}

void GearUpgrade::Close()
{
    if (Panel)
        Panel->SetActive(false);
    isOpen = false;
}

void GearUpgrade::Compute()
{
    int lvl = item.lvl;
    chanceToUpgrade = Chance(lvl);
    price = PriceRunes(rarity, lvl);
    priceGold = PriceGold(rarity, lvl);
    rar = ItemRarity::Colored(ItemRarity::names[static_cast<size_t>(std::clamp(rarity, 0, 3))]);
    plusStat = Gains(item);
}

bool GearUpgrade::Affordable() const
{
    // Both balances must cover the price; having exactly the price is enough.
    return Currency::gold >= static_cast<float>(priceGold) && Currency::runeUpgrade >= price;
}

void GearUpgrade::Update()
{
    // Read from the hierarchy on each frame, so hiding a parent object also stops bag taps from
    // being routed here.
    isOpen = Panel && Panel->activeInHierarchy();
    if (!isOpen)
        return;
    if (!isAppoint) {
        if (iconArmor && SpriteCollector::instance)
            iconArmor->sprite = SpriteCollector::instance->spritePlus;
        if (textInfo)
            textInfo->text = "Select Armor";
        if (textPrice)
            textPrice->text = "0";
        if (textPriceGold)
            textPriceGold->text = "0";
        if (btnUpgrade)
            btnUpgrade->interactable = false;
        return;
    }
    Compute();
    if (iconArmor)
        iconArmor->sprite = imageArmor;
    if (textInfo) {
        const char* gainOpen = "<color=green> +";
        textInfo->text = rar + "\nLevel: " + std::to_string(item.lvl) + "<color=green> +1</color>\nDamage: "
            + N(item.damage) + gainOpen + N(plusStat[0]) + "</color>\nDefense: " + N(item.def) + gainOpen
            + N(plusStat[1]) + "</color>\nAgility: " + N(item.agility) + gainOpen + N(plusStat[2])
            + "</color>\nIntelligence: " + N(item.intellect) + gainOpen + N(plusStat[3])
            + "</color>\nUpgrade Chance: " + std::to_string(chanceToUpgrade) + "%";
    }
    if (textPrice)
        textPrice->text = N(static_cast<float>(price));
    if (textPriceGold)
        textPriceGold->text = N(static_cast<float>(priceGold));
    if (btnUpgrade)
        btnUpgrade->interactable = Affordable();
}

void GearUpgrade::Upgrade()
{
    if (!isAppoint) {
        Log::Warn("GearUpgrade: upgrade without a selected item");
        return;
    }
    // Recomputed here because the selection may have changed since Update last ran.
    Compute();
    // The button is usable only when both balances cover the price; no other way in may spend
    // below zero.
    if (!Affordable()) {
        Log::Warn("GearUpgrade: balances do not cover {} rune upgrades and {} gold", price, priceGold);
        return;
    }
    // The item and prices are copied first because they are shared state that the calls below can
    // change; the charge at the end is then the one just checked.
    const StoreItem old = item;
    const int runes = price;
    const int gold = priceGold;
    int roll = Random::Range(1, 101);
    // With a chance of 70, rolls up to 70 succeed and 71 or more fail.
    if (roll > chanceToUpgrade) {
        UIScript::Alert("Upgrade Failed");
    } else {
        PanelNewItem::Show("Upgrade Successfully! \nLevel: " + std::to_string(old.lvl + 1), imageArmor);
        // The old unit leaves the bag before the new one comes in: the two share a shape, so a
        // full bag still has room for the upgraded unit instead of dropping it.
        Inventory::UseItem(old.name, 1);
        if (InventoryShop* shop = InventoryShop::_internal)
            shop->GetEquip(StoreData::BaseId(old.name, old.lvl), old.lvl + 1, old.type, old.subtype);
        else
            Log::Warn(
                "GearUpgrade: no equipment store in the scene to grant {} level {}", old.name, old.lvl + 1);
        // Cleared so that the unit just used up cannot be upgraded a second time.
        isAppoint = false;
        // Closing the bag closes this panel as well.
        if (Inventory* bag = Inventory::_internal)
            bag->Hide();
        // Needed even after Hide, which returns early while a drop question is open and is not
        // called at all without a bag.
        Close();
        SoundManager::_PlaySound(SoundId::Upgrade);
    }
    Currency::MinusGold(static_cast<float>(gold));
    Currency::MinusRuneUpgrade(runes);
    Events::Publish(UpgradeTried {});
    // Saving comes after the charge, so this profile write holds the new balances.
    GameGPS::Save();
}
