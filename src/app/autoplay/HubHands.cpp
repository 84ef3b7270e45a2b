/*
 * Runs the bot's errands as a set of small state machines that keep no plan of their own: each
 * call looks at which panel is showing, combines that with the phase number, and taps the next
 * thing. A chore answers true when it has used up this call and false when it has nothing left,
 * and on false Step moves to the next chore. The phase is reset between chores, so its numbers
 * mean something different in each. EquipStep stands outside that chain but shares phase and
 * triedItems with it, so BeginEquip or Begin has to come first whenever the caller switches
 * between the two.
 */
#include "app/autoplay/HubHands.h"

#include "ads/AskForAds.h"
#include "ads/Shop.h"
#include "combat/ActiveSpellManager.h"
#include "content/hud/TutorialFrames.h"
#include "core/Currency.h"
#include "core/GameGPS.h"
#include "core/GameState.h"
#include "items/GearUpgrade.h"
#include "items/Inventory.h"
#include "items/InventoryIcon.h"
#include "items/InventoryShop.h"
#include "items/ItemRarity.h"
#include "items/PanelCraft.h"
#include "items/PanelDisassemble.h"
#include "items/PanelModifiers.h"
#include "items/PanelNewItem.h"
#include "items/StoreData.h"
#include "progression/PanelSelectDiff.h"
#include "progression/Quests.h"
#include "progression/SkillIdSet.h"
#include "progression/SkillsPanel.h"

#include "platform/AdsService.h"
#include "platform/GameObject.h"
#include "platform/Platform.h"
#include "platform/UI.h"

#include <algorithm>
#include <vector>

namespace {
// A chore that keeps tapping without finishing is given up after this many taps.
constexpr int TapsPerChore = 40;

bool Shown(GameObject* o)
{
    // A panel that is switched on under a hidden parent counts as hidden, and so does null, so
    // lookups can be passed in unchecked.
    return o && o->activeInHierarchy();
}

bool Usable(Button* b)
{
    return b && b->gameObject()->activeInHierarchy() && b->interactable;
}

std::string LabelOf(GameObject* o)
{
    // Tags are stripped so that markup inside a label cannot split a word being searched for. A
    // button without a text gives an empty string, which matches none of the words.
    auto* text = o->GetComponentInChildren<Text>();
    return text ? Text::StripTags(text->text) : std::string();
}

GameObject* Menu(const char* button)
{
    return TutorialFrames::Find(std::string("Canvas/HubMenu/") + button);
}
}

namespace {
// What an item is worth to the bot: the sum of what it gives, as its panel lists it.
float Worth(const StoreItem* item)
{
    // Null is worth 0, so an empty slot loses to an item with a positive sum: damage 5, def 3 and
    // intellect 2 make 10 against 0.
    return item ? item->damage + item->def + item->agility + item->intellect : 0;
}

StoreItem* Registered(InventoryShop* shop, const std::string& name)
{
    if (name.empty() || !shop)
        return nullptr;
    // With no current store the first one is searched instead; with no stores at all the item
    // counts as unregistered and the callers skip it or value it at 0.
    StoreData* store
        = shop->currentStore ? shop->currentStore : (shop->stores.empty() ? nullptr : shop->stores.front());
    return store ? store->Find(name) : nullptr;
}
}

void HubHands::Begin()
{
    // The crafts counter is left as it is, so the kind to craft keeps rotating from one visit to
    // the next.
    triedItems.clear();
    disassembled = 0;
    chore = Chore::Quests;
    phase = 0;
    taps = 0;
}

void HubHands::BeginEquip()
{
    // Chore and taps stay untouched: equip steps are not counted against TapsPerChore.
    triedItems.clear();
    phase = 0;
}

void HubHands::NextChore()
{
    // Relies on the order of the enum with Done last. Step stops at Done, so the value is not
    // raised beyond it.
    chore = static_cast<Chore>(static_cast<int>(chore) + 1);
    phase = 0;
    taps = 0;
}

GameObject* HubHands::OpenPopup()
{
    if (PanelNewItem* item = PanelNewItem::instance)
        if (GameObject* panel = item->gameObject()->FindChild("Panel"); Shown(panel))
            return panel;
    return nullptr;
}

GameObject* HubHands::FirstButton(GameObject* panel)
{
    if (!panel)
        return nullptr;
    for (Button* b : panel->GetComponentsInChildren<Button>())
        if (Usable(b))
            return b->gameObject();
    return nullptr;
}

GameObject* HubHands::ButtonLabelled(GameObject* panel, std::initializer_list<const char*> words)
{
    if (!panel)
        return nullptr;
    // The words are the outer loop, so their order is a preference: with "Close" before "Ok", a
    // Close button wins even if an Ok button comes earlier in the panel. The match is a
    // case-sensitive substring, hence both "Ok" and "OK" in CloserOf.
    for (const char* word : words)
        for (Button* b : panel->GetComponentsInChildren<Button>())
            if (Usable(b)
                && (b->gameObject()->name.find(word) != std::string::npos
                    || LabelOf(b->gameObject()).find(word) != std::string::npos))
                return b->gameObject();
    return nullptr;
}

GameObject* HubHands::CloserOf(GameObject* panel)
{
    if (GameObject* b = ButtonLabelled(panel, { "Close", "Ok", "OK", "No", "Cancel" }))
        return b;
    return FirstButton(panel);
}

bool HubHands::Step()
{
    while (chore != Chore::Done) {
        // Counts calls, including those in which a chore only waits or changes its phase. A chore
        // gets 40 of them; on the next call the count reaches 41 and the following chore starts
        // within that same call.
        if (++taps > TapsPerChore) {
            NextChore();
            continue;
        }
        bool acted = false;
        switch (chore) {
        case Chore::Quests:
            acted = QuestsStep();
            break;
        case Chore::Skills:
            acted = SkillsStep();
            break;
        case Chore::Video:
            acted = VideoStep();
            break;
        case Chore::GemShop:
            acted = GemShopStep();
            break;
        case Chore::Craft:
            acted = CraftStep();
            break;
        case Chore::Upgrade:
            acted = UpgradeStep();
            break;
        case Chore::Disassemble:
            acted = DisassembleStep();
            break;
        case Chore::Runes:
            acted = RunesStep();
            break;
        case Chore::Done:
            break;
        }
        // Leaving here gives the interface time to react before the panels are looked at again. A
        // chore with nothing to do costs no call, because the loop goes straight on.
        if (acted)
            return true;
        NextChore();
    }
    return false;
}

bool HubHands::QuestsStep()
{
    Quests* quests = Quests::instance;
    if (!quests || !quests->Panel)
        return false;
    if (!Shown(quests->Panel)) {
        // A phase above 0 means the panel was already opened on this visit. Once it is hidden
        // again the chore is over, even if something is still claimable; without this test it
        // could open and close the panel until the taps run out.
        if (phase > 0 || !Quests::AnyClaimable())
            return false;
        phase = 1;
        EventSystem::Tap(Menu("BtnQuests"));
        return true;
    }
    for (Button* claim : quests->btn)
        if (Usable(claim)) {
            EventSystem::Tap(claim->gameObject());
            return true;
        }
    EventSystem::Tap(quests->Panel->FindChild("Close"));
    return true;
}

// Fills one slot with three taps over three calls: choose the skill, press appoint, press the
// slot. Progress is read from the panel's own chooseIdSkill and isAppointExecute, so a tap that
// had no effect is simply repeated.
bool HubHands::SkillsStep()
{
    SkillsPanel* panel = SkillsPanel::instance;
    if (!panel || !panel->Panel)
        return false;
    // An empty slot of the attack bar and an opened skill that is in none.
    int emptySlot = 0;
    const auto& slots = ActiveSpellManager::skillId;
    // Slot 0 is passed over, which leaves 0 free to mean that no slot is empty. Ids 7, 3, 0, 0
    // give emptySlot 2.
    for (int k = 1; k < ActiveSpellManager::SlotCount && !emptySlot; ++k)
        if (slots[static_cast<size_t>(k)] == 0)
            emptySlot = k;
    auto inSlot = [&](int id) { return std::find(slots.begin(), slots.end(), id) != slots.end(); };
    if (!Shown(panel->Panel)) {
        if (phase > 0 || !emptySlot)
            return false;
        phase = 1;
        EventSystem::Tap(Menu("BtnSkills"));
        return true;
    }
    int position = -1;
    // With no empty slot the loop does not run, position stays -1 and the panel is closed below.
    for (int p = 1; p < SkillsPanel::Entries && position < 0 && emptySlot; ++p)
        if (panel->IsOpened(p) && panel->SkillObj[static_cast<size_t>(p)]
            && !inSlot(panel->SkillObj[static_cast<size_t>(p)]->id))
            position = p;
    if (position < 0) {
        EventSystem::Tap(panel->Panel->FindChild("Close"));
        return true;
    }
    SkillIdSet* entry = panel->SkillObj[static_cast<size_t>(position)];
    if (panel->chooseIdSkill != entry->id) {
        EventSystem::Tap(entry->btn ? entry->btn->gameObject() : entry->gameObject());
        return true;
    }
    if (!panel->isAppointExecute) {
        EventSystem::Tap(panel->buttonAppoint->gameObject());
        return true;
    }
    EventSystem::Tap(panel->Panel->FindChild("Slot" + std::to_string(emptySlot)));
    return true;
}

// The rune panel is reached through the stage panel: phase 1 opens the stages, phase 2 asks for
// the runes, and phase 3 marks the rune panel as dealt with so that it is not opened again.
bool HubHands::RunesStep()
{
    PanelModifiers* runes = PanelModifiers::instance;
    PanelSelectDiff* stages = PanelSelectDiff::instance;
    if (!runes || !runes->Panel || !stages || !stages->Panel)
        return false;
    // The best rune the bot owns; none armed yet.
    int best = -1;
    // Searches from the highest index down, so stocks of 2, 1, 0 pick index 1.
    for (int i = PanelModifiers::RuneCount - 1; i >= 0 && best < 0; --i)
        if (Currency::Rune[static_cast<size_t>(i)] > 0)
            best = i;
    bool armed = PanelModifiers::idAppoint != PanelModifiers::None;
    if (Shown(runes->Panel)) {
        // After this tap the next call should find the rune armed and go on to close the panel. A
        // rune button that is not usable leads to the same close.
        if (!armed && best >= 0 && Usable(runes->btnModifier[static_cast<size_t>(best)])) {
            EventSystem::Tap(runes->btnModifier[static_cast<size_t>(best)]->gameObject());
            return true;
        }
        EventSystem::Tap(runes->Panel->FindChild("Close"));
        phase = 3;
        return true;
    }
    if (armed || best < 0 || phase >= 3)
        return false;
    if (!Shown(stages->Panel)) {
        if (phase > 0)
            return false;
        phase = 1;
        EventSystem::Tap(Menu("BtnPlay"));
        return true;
    }
    phase = 2;
    EventSystem::Tap(stages->Panel->FindChild("Runes"));
    return true;
}

bool HubHands::EquipStep()
{
    InventoryShop* shop = InventoryShop::_internal;
    Inventory* bag = Inventory::_internal;
    if (!shop || !bag || !bag->bagScreen)
        return false;
    // The bag item worth most over what its slot holds now.
    InventoryIcon* best = nullptr;
    float bestGain = 0;
    for (InventoryIcon* icon : Inventory::pIcon) {
        // Tried items are remembered by name, so a second bag item of the same name is skipped
        // along with the first.
        if (!icon || !icon->isInventory || icon->item == "HealthPotion"
            || std::find(triedItems.begin(), triedItems.end(), icon->item) != triedItems.end())
            continue;
        StoreItem* item = Registered(shop, icon->item);
        if (!item || item->type.empty())
            continue;
        StoreItem* worn = nullptr;
        for (const auto& keys : InventoryShop::slotKeys)
            if (item->type == keys.type && GameGPS::GetBool(keys.flagKey))
                worn = Registered(shop, GameGPS::GetString(keys.nameKey));
        // The gain decides, not the worth: an item of 14 over a worn 9 gains 5 and loses to an
        // item of 6 for an empty slot. Since the gain must exceed 0, equal items are never swapped
        // back and forth.
        float gain = Worth(item) - Worth(worn);
        if (gain > bestGain) {
            bestGain = gain;
            best = icon;
        }
    }
    bool open = Shown(bag->bagScreen);
    if (!best) {
        // Only a bag opened by these steps is closed. Setting the phase back to 0 lets a later
        // pass open it again.
        if (open && phase > 0) {
            EventSystem::Tap(bag->bagScreen->FindChild("Close"));
            phase = 0;
            return true;
        }
        return false;
    }
    if (!open) {
        if (phase > 0)
            return false;
        phase = 1;
        // The battle's bag button; the hub's menu has its own.
        GameObject* opener = GameObject::Find("BtnBag");
        EventSystem::Tap(opener ? opener : Menu("BtnInventory"));
        return true;
    }
    phase = 2;
    // Wearing takes two calls: the first taps the icon, the second finds the item panel showing
    // that very item. The name is compared because the panel may still show an earlier one.
    if (Shown(shop->itemPanel) && shop->storeItem.name == best->item) {
        // One try per item: a panel without a usable equip button means it cannot be worn.
        triedItems.push_back(best->item);
        if (Usable(shop->buttonEquip)) {
            EventSystem::Tap(shop->buttonEquip->gameObject());
            return true;
        }
        return true;
    }
    // An icon that does not take the tap is struck off, so the next call turns to the next best
    // item.
    if (!EventSystem::Tap(best->gameObject()))
        triedItems.push_back(best->item);
    return true;
}

bool HubHands::VideoStep()
{
    // A video plays over everything until it ends; the bot watches it to the end.
    if (auto* simulated = dynamic_cast<SimulatedAdsService*>(&Platform::Ads());
        simulated && simulated->Panel())
        return true;
    AskForAds* ask = AskForAds::instance;
    if (ask && Shown(ask->Panel)) {
        EventSystem::Tap(ask->Panel->FindChild("Watch"));
        phase = 2;
        return true;
    }
    // Neither a video nor the question is showing, so the offer has had its turn; this limits the
    // chore to one offer per visit.
    if (phase > 0)
        return false;
    GameObject* offer = TutorialFrames::Find("Canvas/BtnAds");
    if (!Shown(offer))
        return false;
    phase = 1;
    EventSystem::Tap(offer);
    return true;
}

// Phase 1 is the opened shop, 3 the first tab tapped, 2 the chest bought and 4 closing. If the
// chest button is usable at once the path is 1, 2, 4; otherwise it is 1, 3, 2, 4, or 1, 3, 4 when
// the tab does not help either.
bool HubHands::GemShopStep()
{
    Shop* shop = Shop::instance;
    if (!shop || !shop->Panel)
        return false;
    // The dearest chest the gems pay for.
    int best = -1;
    // With prices of 10, 50 and 200 and 60 gems this picks index 1. The search runs anew on each
    // call, so best can fall to -1 after a purchase; buy is then null, which Usable turns down.
    for (int i = Shop::Chests - 1; i >= 0 && best < 0; --i)
        if (Currency::gems >= shop->priceGem[static_cast<size_t>(i)])
            best = i;
    if (!Shown(shop->Panel)) {
        if (phase > 0 || best < 0)
            return false;
        phase = 1;
        EventSystem::Tap(Menu("BtnShop"));
        return true;
    }
    Button* buy = best >= 0 ? shop->btnChest[static_cast<size_t>(best)] : nullptr;
    if (phase == 1 && Usable(buy)) {
        phase = 2;
        EventSystem::Tap(buy->gameObject());
        return true;
    }
    if (phase == 1) {
        // The chests are on the first tab.
        phase = 3;
        EventSystem::Tap(shop->Panel->FindChild("Tab0"));
        return true;
    }
    if (phase == 3 && Usable(buy)) {
        phase = 2;
        EventSystem::Tap(buy->gameObject());
        return true;
    }
    EventSystem::Tap(CloserOf(shop->Panel));
    phase = 4;
    return true;
}

// Phase 1 picks the kind, 2 the rarity, 3 presses craft and 4 closes. Phases 2 and 3 alternate
// while rarities are rejected, and one craft ends the visit.
bool HubHands::CraftStep()
{
    auto* craft = GameObject::FindObjectOfType<PanelCraft>(true);
    if (!craft || !craft->Panel)
        return false;
    if (!Shown(craft->Panel)) {
        if (phase > 0)
            return false;
        // Worth opening only when the cheapest craft is paid for.
        if (Currency::gold < static_cast<float>(PanelCraft::PriceGold(0, GameState::lvlMax))
            || Currency::spareParts < PanelCraft::PriceParts(0, GameState::lvlMax))
            return false;
        phase = 1;
        rarityTried = PanelCraft::LegendaryIndex - 1;
        EventSystem::Tap(Menu("BtnCraft"));
        return true;
    }
    if (phase == 1) {
        phase = 2;
        // With five kinds, a crafts count of 7 picks index 2.
        EventSystem::Tap(craft->Panel->FindChild(
            std::string("Kind") + PanelCraft::KindName(crafts % PanelCraft::KindCount)));
        return true;
    }
    if (phase == 2) {
        // The best rarity it can pay for, Legendary aside (it also takes essence).
        if (rarityTried < 0) {
            EventSystem::Tap(craft->Panel->FindChild("Close"));
            phase = 4;
            return true;
        }
        phase = 3;
        EventSystem::Tap(
            craft->Panel->FindChild("Rarity" + ItemRarity::names[static_cast<size_t>(rarityTried)]));
        return true;
    }
    if (phase == 3) {
        // The panel's own button tells whether the chosen rarity can be crafted. If not, the next
        // lower one is tried: starting from 3, the tries run 3, 2, 1, 0, and -1 closes the panel.
        if (Usable(craft->btnCraft)) {
            ++crafts;
            EventSystem::Tap(craft->btnCraft->gameObject());
            phase = 4;
            return true;
        }
        --rarityTried;
        phase = 2;
        return true;
    }
    EventSystem::Tap(craft->Panel->FindChild("Close"));
    return true;
}

bool HubHands::UpgradeStep()
{
    GearUpgrade* upgrade = GearUpgrade::instance;
    InventoryShop* shop = InventoryShop::_internal;
    if (!upgrade || !upgrade->Panel || !shop)
        return false;
    if (!Shown(upgrade->Panel)) {
        if (phase > 0 || Currency::runeUpgrade <= 0)
            return false;
        phase = 1;
        EventSystem::Tap(Menu("BtnUpgrade"));
        return true;
    }
    if (phase == 1) {
        // The bag item worth most: the one the bot will wear next.
        InventoryIcon* best = nullptr;
        float worth = 0;
        for (InventoryIcon* icon : Inventory::pIcon)
            if (icon && icon->isInventory && icon->item != "HealthPotion")
                if (float w = Worth(Registered(shop, icon->item)); w > worth) {
                    worth = w;
                    best = icon;
                }
        // Set before the tap, so the item is chosen only once. When no icon can be tapped, the
        // code falls through and tries the upgrade button in the same call.
        phase = 2;
        if (best && best->gameObject()->activeInHierarchy()) {
            EventSystem::Tap(best->gameObject());
            return true;
        }
    }
    if (phase == 2 && Usable(upgrade->btnUpgrade)) {
        phase = 3;
        EventSystem::Tap(upgrade->btnUpgrade->gameObject());
        return true;
    }
    EventSystem::Tap(upgrade->Panel->FindChild("Close"));
    phase = 4;
    return true;
}

bool HubHands::DisassembleStep()
{
    // Pieces worse than what their slot holds become spare parts, a few on each visit.
    constexpr int PerVisit = 3;
    InventoryShop* shop = InventoryShop::_internal;
    Inventory* bag = Inventory::_internal;
    if (!shop || !bag || !bag->bagScreen)
        return false;
    // Confirmations are looked for before the bag, since they are the answer to a disassemble
    // button pressed on an earlier call. Counting happens here, so only confirmed pieces use up
    // PerVisit.
    PanelDisassemble* ask = PanelDisassemble::instance;
    if (ask && Shown(ask->Panel) && Usable(ask->buttonAccept)) {
        ++disassembled;
        EventSystem::Tap(ask->buttonAccept->gameObject());
        return true;
    }
    if (Shown(shop->PanelAskDisassemble)) {
        ++disassembled;
        EventSystem::Tap(shop->PanelAskDisassemble->FindChild("Yes"));
        return true;
    }
    InventoryIcon* worse = nullptr;
    if (disassembled < PerVisit)
        for (InventoryIcon* icon : Inventory::pIcon) {
            if (!icon || !icon->isInventory || icon->item == "HealthPotion"
                || std::find(triedItems.begin(), triedItems.end(), icon->item) != triedItems.end())
                continue;
            StoreItem* item = Registered(shop, icon->item);
            if (!item || item->type.empty())
                continue;
            // An item whose slot is empty never qualifies, nor does one of equal worth. The first
            // worse piece found is taken, not the worst: 6 against a worn 9 is enough.
            for (const auto& keys : InventoryShop::slotKeys)
                if (item->type == keys.type && GameGPS::GetBool(keys.flagKey)
                    && Worth(item) < Worth(Registered(shop, GameGPS::GetString(keys.nameKey))))
                    worse = icon;
            if (worse)
                break;
        }
    bool open = Shown(bag->bagScreen);
    if (!worse) {
        if (open && phase > 0) {
            EventSystem::Tap(bag->bagScreen->FindChild("Close"));
            phase = 0;
            return true;
        }
        return false;
    }
    if (!open) {
        if (phase > 0)
            return false;
        phase = 1;
        EventSystem::Tap(Menu("BtnInventory"));
        return true;
    }
    phase = 2;
    if (Shown(shop->itemPanel) && shop->storeItem.name == worse->item) {
        // Noted before the button is pressed, so a piece that cannot be taken apart is not picked
        // again on this visit.
        triedItems.push_back(worse->item);
        for (Button* b : { shop->buttonDisassemble, shop->buttonDisassembleLeg })
            if (Usable(b)) {
                EventSystem::Tap(b->gameObject());
                return true;
            }
        return true;
    }
    if (!EventSystem::Tap(worse->gameObject()))
        triedItems.push_back(worse->item);
    return true;
}
