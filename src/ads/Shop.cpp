/*
 * Sells chests and runes for gems and runs the countdown of the free chest. Start restores the
 * remaining seconds from the save, Update counts them down and refreshes the open panel, and
 * SaveTimeAd writes them back. Purchases check the balance, settle it and show the result through
 * PanelNewItem. AdChest restarts the countdown, marks the next chest as free and then goes through
 * the same OnBuyChest as a paid one. The statics outlive a scene, which is how battle time is
 * counted once across hub visits.
 */
#include "ads/Shop.h"

#include "core/Currency.h"
#include "core/GameGPS.h"
#include "core/SoundManager.h"
#include "core/SpriteCollector.h"
#include "core/TimeManager.h"
#include "core/UIScript.h"
#include "core/VT.h"
#include "items/Inventory.h"
#include "items/InventoryShop.h"
#include "items/PanelNewItem.h"
#include "items/ProbabilityArmor.h"
#include "online/PlayerDataModel.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/ProcessState.h"
#include "platform/Random.h"
#include "platform/Time.h"
#include "platform/UI.h"

#include <algorithm>
#include <utility>

Shop::Statics Shop::statics;
// The reset assigns into the existing object, because the public names in the header are
// references to its members.
const bool Shop::resetRegistered = ProcessState::Register("Shop", [] { statics = {}; });

namespace {
std::chrono::system_clock::duration SecondsSpan(float seconds)
{
    // The clock counts in whole ticks, so the conversion from fractional seconds needs an explicit
    // cast, which drops any part of a tick.
    return std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double>(seconds));
}

void SetClickable(Button* button, bool clickable)
{
    if (button)
        button->interactable = clickable;
}
}

void Shop::Start()
{
    instance = this;
    // The offline time is counted once per process, at the first shop start, whether or not a
    // countdown was running then: a countdown begun later in this run owes nothing to it.
    const bool firstStart = std::exchange(isFirstEnter, false);
    // The battle time not yet taken off: the hub may start again after the same battle.
    const float inBattle = TimeManager::timeInBattle;
    // With 50 seconds already counted and the clock at 120, 70 are new. A clock at 30 is below the
    // 50, so it was cleared in between and all 30 are new.
    const float battleTime = inBattle >= battleTimeCounted ? inBattle - battleTimeCounted : inBattle;
    battleTimeCounted = inBattle;
    const float stored = GameGPS::GetFloat(SaveKey, 0);
    if (stored != 0) {
        timeAdChest = stored;
        if (firstStart)
            timeAdChest -= static_cast<float>(TimeManager::timePassed);
        timeAdChest -= battleTime;
        // For example, 200 seconds stored, 60 offline and 40 in battle leave 100; a longer absence
        // stops at 0, which means the chest is ready.
        timeAdChest = std::max(0.f, timeAdChest);
        // Only the remaining seconds are saved, so the end time is rebuilt from them at each
        // start.
        dateEnd = Time::Now() + SecondsSpan(timeAdChest);
        // Stored at once: a hub that starts again before the next periodic store must not find
        // the time from before the battle.
        SaveTimeAd();
    }
    if (Panel)
        Panel->SetActive(false);
    if (PanelAbout)
        PanelAbout->SetActive(false);
    InvokeRepeating([this] { SaveTimeAd(); }, SavePeriod, SavePeriod);
}

void Shop::OnDestroy()
{
    if (instance == this)
        instance = nullptr;
    // A stage start clears the battle clock before the hub goes; what it reads now is what the
    // next shop start has already had.
    battleTimeCounted = TimeManager::timeInBattle;
}

void Shop::Update()
{
    if (timeAdChest > 0) {
        // The text follows the wall clock, but timeAdChest, lowered by frame time, decides when
        // the button opens.
        ts = dateEnd - Time::Now();
        if (textTimerAd)
            textTimerAd->text = CountdownText(ts);
        timeAdChest -= Time::deltaTime();
        SetClickable(btnAdChest, false);
    } else {
        SetClickable(btnAdChest, true);
        if (textTimerAd)
            textTimerAd->text.clear();
    }
    // The countdown above has to run with the panel closed; the rest only refreshes what the open
    // panel shows.
    if (!Panel || !Panel->activeSelf())
        return;
    if (vaultGem)
        vaultGem->text = std::to_string(Currency::gems);
    if (vaultGold)
        vaultGold->text = VT::StringTransformation(Currency::gold);
    const bool signedIn = PlayerDataModel::GetInstance().IsLogin();
    for (GameObject* o : goList)
        if (o)
            o->SetActive(signedIn);
    // Prices are compared with the balance each frame, so a button follows any gain or purchase
    // while its page is open.
    if (Shown(TypeCurrency, ChestPage))
        for (size_t i = 0; i < btnChest.size(); ++i)
            SetClickable(btnChest[i], Currency::gems >= priceGem[i]);
    if (Shown(TypeCurrency, RunePage))
        for (size_t i = 0; i < btnRunes.size(); ++i)
            SetClickable(btnRunes[i], Currency::gems >= priceGemRunes[i]);
}

void Shop::ShowOnly(const std::vector<GameObject*>& list, int id)
{
    // An id outside the list, such as -1, matches no entry and so hides them all.
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i])
            list[i]->SetActive(static_cast<int>(i) == id);
}

bool Shop::Shown(const std::vector<GameObject*>& list, int id)
{
    // The range is tested before the list is indexed, and null before activeSelf; a page that is
    // absent counts as not shown.
    return id >= 0 && static_cast<size_t>(id) < list.size() && list[static_cast<size_t>(id)]
        && list[static_cast<size_t>(id)]->activeSelf();
}

void Shop::OpenPanel()
{
    SetCurr(ChestPage);
    if (Panel) {
        Panel->SetActive(true);
        Panel->SetAsLastSibling();
    }
    SoundManager::_PlaySound(SoundId::MenuOpen);
    GetShopInfo();
}

void Shop::SetCurr(int id)
{
    ShowOnly(TypeCurrency, id);
    // Highlights share their index with the pages, so both lists must keep the same order.
    ShowOnly(SelectCurr, id);
}

void Shop::OpenAboutChest(int id)
{
    ShowOnly(AboutChest, id);
    if (PanelAbout) {
        PanelAbout->SetActive(true);
        PanelAbout->SetAsLastSibling();
    }
}

void Shop::GetShopInfo()
{
    // The reply's two numbers are ignored here; the callback only redraws the currency display.
    PlayerDataModel::GetInstance().GetShopInfo([](int, int) { Currency::FlushUI(); });
}

std::string Shop::CountdownText(std::chrono::system_clock::duration span)
{
    // Fractions of a second are dropped and a passed end reads 00:00: 299.9 seconds gives 04:59.
    // Minutes wrap at 60, so the format suits spans under an hour, such as the five-minute period.
    const auto whole = std::max<long long>(0, std::chrono::duration_cast<std::chrono::seconds>(span).count());
    return fmt::format("{:02}:{:02}", (whole / 60) % 60, whole % 60);
}

std::string Shop::ItemLabel(const std::string& rarity, const std::string& name)
{
    // Each colour string also carries the bracket that closes the opening tag. Any rarity not
    // named here, Common included, comes out green.
    const char* colour = rarity == "Legendary" ? "#FFA00D>"
        : rarity == "Epic"                     ? "#F848FF>"
        : rarity == "Rare"                     ? "#4796FF>"
                                               : "green>";
    return std::string("<color=") + colour + name + "</color>";
}

const char* Shop::RuneName(int id)
{
    switch (id) {
    case 0:
        return "Rare Rune";
    case 1:
        return "Epic Rune";
    case 2:
        return "Legendary Rune";
    default:
        return "";
    }
}

void Shop::ChestItem(const char* rarityA, const char* rarityB, std::string& label, Sprite& picture)
{
    const std::string rarity = Random::Range(0, 2) == 0 ? rarityA : rarityB;
    // The drawn item is left in InventoryShop's statics, so its name and picture are copied out at
    // once, before the second draw of the largest chest.
    ProbabilityArmor::GetArmorChest(rarity);
    label = ItemLabel(rarity, InventoryShop::nameItem);
    picture = InventoryShop::spriteItem;
}

void Shop::OnBuyChest(int id)
{
    if (id < 0 || id >= Chests) {
        Log::Warn("Shop: there is no chest {}", id);
        return;
    }
    // Only chest 0 can use the free pass: with afterAd set, chest 2 still costs its 600 gems and
    // leaves the pass in place.
    const bool free = id == 0 && afterAd;
    const int price = priceGem[static_cast<size_t>(id)];
    // The buttons only offer what the player can pay; a second tap in the same frame must not
    // run the balance into debt.
    if (!free && Currency::gems < price) {
        Log::Warn("Shop: chest {} costs {} gems, the player has {}; nothing bought", id, price, Currency::gems);
        return;
    }
    std::string name1, name2;
    Sprite armor1, armor2;
    // The id was checked above, so the default case is chest 2, the only one with two items.
    switch (id) {
    case 0:
        ChestItem("Rare", "Common", name1, armor1);
        goldChest = Random::Range(30, 70);
        hpChest = Random::Range(1, 3);
        runeChest = 0;
        break;
    case 1:
        ChestItem("Epic", "Rare", name1, armor1);
        goldChest = Random::Range(150, 200);
        hpChest = Random::Range(3, 5);
        runeChest = Random::Range(100, 120);
        break;
    default:
        ChestItem("Legendary", "Epic", name1, armor1);
        ChestItem("Legendary", "Epic", name2, armor2);
        goldChest = Random::Range(450, 600);
        hpChest = Random::Range(7, 10);
        runeChest = Random::Range(200, 250);
        break;
    }
    Currency::PlusGold(static_cast<float>(goldChest));
    Inventory::AddItem("HealthPotion", hpChest);
    // Chest 0 holds no rune upgrades, so nothing is added for it.
    if (runeChest > 0)
        Currency::PlusRuneUpgrade(runeChest);
    if (!free)
        Currency::MinusGems(price);
    if (id == 0)
        afterAd = false;

    SoundManager::_PlaySound(SoundId::Chest);
    UIScript::isNotifInventory = true;
    // OpenPanel receives only the id, pictures and names, so the counts are handed over before it
    // is called.
    PanelNewItem::goldChest = goldChest;
    PanelNewItem::hpChest = hpChest;
    PanelNewItem::runeChest = runeChest;
    // The contents are already granted here, so a scene without the panel loses only the display.
    if (PanelNewItem::instance)
        PanelNewItem::instance->OpenPanel(id, armor1, armor2, name1, name2);
    else
        Log::Info("Shop: no new-item panel in the scene to show chest {}", id);
    if (Panel)
        Panel->SetActive(false);
    // The potions and a free chest's countdown go to the profile with the chest, not with the
    // next periodic save.
    GameGPS::Save();
    PlayerDataModel::GetInstance().SaveData({});
}

void Shop::OnBuyRune(int id)
{
    if (id < 0 || id >= Runes) {
        Log::Warn("Shop: there is no rune {}", id);
        return;
    }
    const int price = priceGemRunes[static_cast<size_t>(id)];
    if (Currency::gems < price) {
        Log::Warn("Shop: the {} costs {} gems, the player has {}; nothing bought", RuneName(id), price, Currency::gems);
        return;
    }
    Currency::MinusGems(price);
    // Without a sprite collector the picture stays empty and the purchase still goes through.
    Sprite picture;
    if (SpriteCollector::instance)
        picture = SpriteCollector::At(SpriteCollector::instance->spriteRune, id, "spriteRune");
    PanelNewItem::Show(RuneName(id), picture);
    Currency::PlusRune(id, 1, true);
    SoundManager::_PlaySound(SoundId::Chest);
    if (Panel)
        Panel->SetActive(false);
}

void Shop::AdChest()
{
    timeAdChest = AdChestPeriod;
    dateEnd = Time::Now() + SecondsSpan(AdChestPeriod);
    // Must be set before OnBuyChest(0), which would otherwise ask for the 100 gems.
    afterAd = true;
    // Stored now, so that quitting at once does not bring the free chest straight back.
    SaveTimeAd();
    OnBuyChest(0);
}

// Stores the seconds left, not an end date, which is why Start has to subtract the time spent
// away.
void Shop::SaveTimeAd() { GameGPS::SetFloat(SaveKey, timeAdChest); }
