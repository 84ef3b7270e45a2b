/*
 * Runs the crafting panel, from choosing a kind and a rarity to paying and receiving the item.
 * OpenPanel clears both choices, and the Choose methods store them. Update then shows either a
 * prompt or, through Summary, the level range and prices. Craft calls Summary again, checks the
 * balances, takes the payment, has ProbabilityArmor make the item, shows it and saves. Summary
 * leaves its results in member fields, which Affordable and Craft read, so it must run before
 * them.
 */
#include "items/PanelCraft.h"

#include "core/Currency.h"
#include "core/Events.h"
#include "core/GameGPS.h"
#include "core/GameState.h"
#include "core/SoundManager.h"
#include "core/UIScript.h"
#include "core/VT.h"
#include "core/Widgets.h"
#include "items/InventoryShop.h"
#include "items/ItemEvents.h"
#include "items/ItemRarity.h"
#include "items/PanelNewItem.h"
#include "items/ProbabilityArmor.h"
#include "items/ProgressionData.h"
#include "online/PlayerDataModel.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/ProcessState.h"
#include "platform/Random.h"
#include "platform/UI.h"

#include <algorithm>

PanelCraft::Statics PanelCraft::statics;
const bool PanelCraft::resetRegistered = ProcessState::Register("PanelCraft", [] { statics = {}; });

namespace {
// The position is the kind number given to ChooseArmor, so the order must match that of
// checkMarks.
const std::array<const char*, PanelCraft::KindCount> Kinds { "Helmet", "Armor", "Sword", "Bow", "Shield" };

bool ValidKind(int m)
{
    return m >= 0 && m < PanelCraft::KindCount;
}
bool ValidRarity(int m)
{
    return m >= 0 && m < PanelCraft::RarityCount;
}

// An index that matches no object, such as -1, hides them all. Null slots are skipped, so a scene
// may leave some out.
void ShowOnly(const auto& objects, int shown)
{
    for (size_t i = 0; i < objects.size(); ++i)
        if (objects[i])
            objects[i]->SetActive(static_cast<int>(i) == shown);
}

}

const char* PanelCraft::KindName(int m)
{
    return ValidKind(m) ? Kinds[static_cast<size_t>(m)] : "";
}

// The base price holds at lvlMax 1, and each level above it adds one step: at lvlMax 5 the price
// is partsBase + 4 * partsPerLevel. An invalid rarity costs 0, so callers check the rarity before
// they charge.
int PanelCraft::PriceParts(int rarity, int lvlMax)
{
    if (!ValidRarity(rarity))
        return 0;
    const auto& p = ProgressionData::Main().craft[static_cast<size_t>(rarity)];
    return p.partsBase + p.partsPerLevel * (lvlMax - 1);
}

int PanelCraft::PriceGold(int rarity, int lvlMax)
{
    if (!ValidRarity(rarity))
        return 0;
    const auto& p = ProgressionData::Main().craft[static_cast<size_t>(rarity)];
    return p.goldBase + p.goldPerLevel * (lvlMax - 1);
}

int PanelCraft::MinLevel(int lvlMax)
{
    // The lower bound trails lvlMax by two but does not drop below 1: lvlMax 5 gives 3, while 1
    // and 2 both give 1.
    return std::max(lvlMax - 2, 1);
}

void PanelCraft::Start()
{
    if (Panel)
        Panel->SetActive(false);
    ShowOnly(rarityFrames, -1);
}

void PanelCraft::OpenPanel()
{
    // Clearing the choices here makes Update show its prompt and disable the craft buttons until
    // both are made again.
    idArmor = None;
    idRarity = None;
    ShowOnly(checkMarks, -1);
    ShowOnly(rarityFrames, -1);
    if (Panel)
        Panel->SetActive(true);
    SoundManager::_PlaySound(SoundId::MenuOpen);
}

void PanelCraft::ChooseArmor(int m)
{
    // A bad number leaves the earlier choice and its mark in place.
    if (!ValidKind(m)) {
        Log::Warn("PanelCraft: no item kind {}", m);
        return;
    }
    idArmor = m;
    ShowOnly(checkMarks, m);
}

void PanelCraft::ChooseRarity(int m)
{
    if (!ValidRarity(m)) {
        Log::Warn("PanelCraft: no rarity {}", m);
        return;
    }
    idRarity = m;
    ShowOnly(rarityFrames, m);
}

bool PanelCraft::Affordable() const
{
    // All three balances must suffice. For a rarity other than Legendary priceEssence is 0, so
    // that test then asks for no essence.
    return Currency::spareParts >= priceParts && Currency::gold >= static_cast<float>(priceGold)
        && Currency::legEssence >= priceEssence;
}

void PanelCraft::Update()
{
    // The balances are written before the choices are looked at, so they stay current while
    // nothing is selected.
    if (textCountEssence)
        textCountEssence->text = std::to_string(Currency::legEssence);
    if (textCountParts)
        textCountParts->text = std::to_string(Currency::spareParts);
    bool kind = ValidKind(idArmor);
    bool rarity = ValidRarity(idRarity);
    if (kind && rarity) {
        Summary();
        return;
    }
    // The prompt names just what is still missing: both, the type or the rarity.
    if (textDescr)
        textDescr->text = !kind && !rarity ? "Please select an armor type and rarity"
            : !kind                        ? "Please select an armor type"
                                           : "Please select rarity";
    if (btnCraft)
        btnCraft->interactable = false;
    if (btnLegCraft)
        btnLegCraft->interactable = false;
    if (textPrice)
        textPrice->text = "0";
    if (textGold)
        textGold->text = "0";
}

void PanelCraft::Summary()
{
    // lvlMax is read afresh on each call, so a level gained while the panel is open changes the
    // range and the prices.
    int m = GameState::lvlMax;
    minLvl = MinLevel(m);
    maxLvl = MaxLevel(m);
    armorType = KindName(idArmor);
    armorRarity = ItemRarity::Colored(ItemRarity::names[static_cast<size_t>(idRarity)]);
    priceParts = PriceParts(idRarity, m);
    priceGold = PriceGold(idRarity, m);
    bool legendary = idRarity == LegendaryIndex;
    priceEssence = legendary ? ProgressionData::Main().legendaryEssence : 0;
    Widgets::SetShown(btnCraft, !legendary);
    Widgets::SetShown(btnLegCraft, legendary);
    // Affordable compares against the price fields, so this has to follow their assignment above.
    // Only the visible button is updated.
    if (Button* shown = legendary ? btnLegCraft : btnCraft)
        shown->interactable = Affordable();
    if (textPrice)
        textPrice->text = VT::StringTransformation(static_cast<float>(priceParts));
    if (textLegPriceParts)
        textLegPriceParts->text = VT::StringTransformation(static_cast<float>(priceParts));
    if (textLegPriceEssence)
        textLegPriceEssence->text = VT::StringTransformation(static_cast<float>(priceEssence));
    if (textGold)
        textGold->text = VT::StringTransformation(static_cast<float>(priceGold));
    if (textGoldLeg)
        textGoldLeg->text = VT::StringTransformation(static_cast<float>(priceGold));
    // The text treats maxLvl as exclusive and prints maxLvl - 1 as the top level: a minLvl of 3
    // with a maxLvl of 6 reads "3-5".
    if (textDescr)
        textDescr->text = "Armor Type: " + armorType + "\nArmor Rarity: " + armorRarity
            + "\nLevel: " + std::to_string(minLvl) + "-" + std::to_string(maxLvl - 1);
}

void PanelCraft::Craft()
{
    // Without this check the invalid indexes would reach Summary, which uses idRarity directly to
    // index the names.
    if (!ValidKind(idArmor) || !ValidRarity(idRarity)) {
        Log::Warn("PanelCraft: craft without a kind ({}) and a rarity ({})", idArmor, idRarity);
        return;
    }
    // The prices are those of this frame, not of the last summary, so that a press in the frame
    // a choice was made pays the right amount.
    Summary();
    // The craft buttons are usable only when the balances cover the price; a call that comes
    // another way must not drive them negative either.
    if (!Affordable()) {
        Log::Warn("PanelCraft: balances do not cover {} parts, {} gold, {} essence", priceParts, priceGold,
            priceEssence);
        return;
    }
    Currency::MinusSpare(priceParts);
    Currency::MinusGold(static_cast<float>(priceGold));
    curLvl = Random::Range(minLvl, maxLvl);
    // Set before ArmorAsReward, so the drawn level is already in place when the item is made; the
    // same number is shown to the player below.
    ProbabilityArmor::craftLvl = curLvl;
    // The plain name is needed here, since armorRarity already carries colour tags and would match
    // no rarity.
    const std::string& rarityName = ItemRarity::names[static_cast<size_t>(idRarity)];
    ProbabilityArmor::ArmorAsReward(armorType, rarityName, true);
    if (idRarity == LegendaryIndex)
        Currency::MinusEssence(priceEssence);
    // The name and picture are read from InventoryShop only after ArmorAsReward has run.
    PanelNewItem::Show("<color=#3BFFE4>" + InventoryShop::nameItem + "</color>\n" + armorRarity + " "
            + armorType + "\nLevel " + std::to_string(curLvl),
        InventoryShop::spriteItem);
    if (Panel)
        Panel->SetActive(false);
    UIScript::isNotifInventory = true;
    Events::Publish(ItemCrafted {});
    // Saving follows the payment, the new item and the inventory notice, so none of these steps is
    // still pending when the two saves start.
    GameGPS::Save();
    SoundManager::_PlaySound(SoundId::Upgrade);
    PlayerDataModel::GetInstance().SaveData({});
}
