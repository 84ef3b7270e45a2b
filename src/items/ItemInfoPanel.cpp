/*
 * Fills and opens the panel that describes one item. Each of the three Show methods writes the
 * texts first, then calls Open for the picture and the equip buttons, and last adjusts the buttons
 * that differ for its kind of item. That order matters, because Open sets both equip buttons anew
 * on each call. In the battle scene the disassembly buttons are left as they were.
 */
#include "items/ItemInfoPanel.h"

#include "core/Scenes.h"
#include "core/VT.h"
#include "core/Widgets.h"
#include "items/ItemCatalogue.h"
#include "items/ItemRarity.h"
#include "items/StoreData.h"

#include "platform/GameObject.h"
#include "platform/SceneManager.h"
#include "platform/UI.h"

#include <cmath>

namespace {
// "#" custom format: a whole number, nothing for 0.
std::string Hash(float v)
{
    // Rounding comes before the zero test, so 0.4 gives an empty string and 2.5 gives "3".
    const long long n = std::llround(v);
    return n == 0 ? std::string {} : std::to_string(n);
}

// The sign is written as text and the number goes in as an absolute value, so a drop from 12 to 10
// reads "-" and then 2, not a double minus. Equal values add nothing. `closer` must end both the
// bracket and the colour tag opened here.
std::string Compare(float shown, float equipped, const char* closer)
{
    const float d = shown - equipped;
    if (d > 0)
        return std::string("(<color=green>+") + VT::StringTransformation(std::fabs(d)) + closer;
    if (d < 0)
        return std::string("(<color=red>-") + VT::StringTransformation(std::fabs(d)) + closer;
    return {};
}

bool InBattle()
{
    return SceneManager::ActiveSceneName() == Scenes::SampleScene;
}
}

std::string ItemInfoPanel::StatLines(const StoreItem& shown, const StoreItem* against)
{
    auto line = [&](const char* label, float v, float other, const char* closer) {
        std::string s
            = std::string("\n") + label + ": <color=#83FBC5>" + VT::StringTransformation(v) + "</color>";
        if (against)
            s += Compare(v, other, closer);
        return s;
    };
    // A default item stands in when there is nothing to compare with, so the calls below can read
    // its fields; the lambda then ignores those values because `against` is null.
    const StoreItem none;
    const StoreItem& o = against ? *against : none;
    return line("Damage", shown.damage, o.damage, "</color>)")
        + line("Defense", shown.def, o.def, "</color>)")
        + line("Agility", shown.agility, o.agility, ")</color>")
        + line("Intelligence", shown.intellect, o.intellect, "</color>)");
}

void ItemInfoPanel::ShowEquipped(
    const StoreItem& item, const CatalogueEntry* entry, int bagCount, const Sprite& icon, bool canEquip)
{
    // ShowRarity does two jobs: it sets the picture's background and returns the coloured name for
    // the body text.
    const std::string rarity = ShowRarity(entry);
    ShowTexts(item.namepublic, rarity + "\nLevel: " + std::to_string(item.lvl) + StatLines(item, nullptr),
        bagCount);
    Open(true, canEquip, icon);
    if (!InBattle())
        HideDisassembly();
}

void ItemInfoPanel::ShowPotion(const StoreItem& item, int bagCount, const Sprite& icon, bool canEquip)
{
    ShowTexts(item.namepublic, item.description, bagCount);
    Open(false, canEquip, icon);
    // Open(false, ...) has just shown the Equip button, so hiding both buttons has to come after
    // it.
    Widgets::SetShown(buttonEquip, false);
    Widgets::SetShown(buttonUnequip, false);
    if (!InBattle())
        HideDisassembly();
}

void ItemInfoPanel::ShowBagItem(const StoreItem& item, const StoreItem* equipped, const CatalogueEntry* entry,
    int bagCount, const Sprite& icon, bool canEquip, Yield yield)
{
    const std::string rarity = ShowRarity(entry);
    ShowTexts(item.namepublic, rarity + "\nLevel: " + std::to_string(item.lvl) + StatLines(item, equipped),
        bagCount);
    Open(false, canEquip, icon);
    if (InBattle())
        return;
    // Exactly one of the two buttons is asked to show, while the texts of both are filled in
    // either case. With 0 spare parts the plain text is blank, because Hash drops a zero.
    Widgets::SetShown(buttonDisassemble, !yield.legendary);
    Widgets::SetShown(buttonDisassembleLeg, yield.legendary);
    Widgets::SetText(textDisassemble, Hash(static_cast<float>(yield.spareParts)));
    Widgets::SetText(textLegParts, VT::StringTransformation(static_cast<float>(yield.spareParts)));
    Widgets::SetText(textLegEssence, VT::StringTransformation(1));
}

bool ItemInfoPanel::IsOpen() const
{
    return itemPanel && itemPanel->activeSelf();
}

void ItemInfoPanel::Close()
{
    if (itemPanel)
        itemPanel->SetActive(false);
}

void ItemInfoPanel::ShowTexts(const std::string& title, const std::string& body, int bagCount)
{
    infoTitle = title;
    infoBody = body;
    // A count of 0 leaves the text empty instead of showing "0".
    infoCount = Hash(static_cast<float>(bagCount));
    Widgets::SetText(textTitle, infoTitle);
    Widgets::SetText(textBody, infoBody);
    Widgets::SetText(textCount, infoCount);
}

std::string ItemInfoPanel::ShowRarity(const CatalogueEntry* entry)
{
    if (!entry)
        return {};
    const std::string rarity = ItemRarity::FromCode(entry->rarity);
    const int index = ItemRarity::Index(rarity);
    // An unknown code gives an empty name and then index -1, which must not reach the array; the
    // background then stays as it was.
    if (imageBG && index >= 0)
        imageBG->sprite = avatarBGSprite[static_cast<size_t>(index)];
    return ItemRarity::Colored(rarity);
}

void ItemInfoPanel::Open(bool equipped, bool canEquip, const Sprite& icon)
{
    if (imageItem)
        imageItem->sprite = icon;
    // Only one of the pair is shown, but canEquip is applied to both, so neither keeps the state
    // of an earlier item.
    Widgets::SetShown(buttonEquip, !equipped);
    Widgets::SetShown(buttonUnequip, equipped);
    if (buttonEquip)
        buttonEquip->interactable = canEquip;
    if (buttonUnequip)
        buttonUnequip->interactable = canEquip;
    if (itemPanel)
        itemPanel->SetActive(true);
}

void ItemInfoPanel::HideDisassembly()
{
    Widgets::SetShown(buttonDisassemble, false);
    Widgets::SetShown(buttonDisassembleLeg, false);
}
