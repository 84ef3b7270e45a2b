// The gem shop in the real hub: the free chest's countdown, clickability, what each chest and
// rune gives, and how the countdown follows offline and battle time.
#include "HubFixture.h"
#include "core/GameState.h"

#include "core/Currency.h"
#include "core/SpriteCollector.h"
#include "core/TimeManager.h"
#include "core/UIScript.h"
#include "items/Inventory.h"
#include "items/InventoryIcon.h"
#include "items/ItemCatalogue.h"
#include "items/ItemRarity.h"
#include "items/PanelNewItem.h"
#include "items/StoreData.h"
#include "online/PlayerDataModel.h"
#include "progression/Quests.h"

#include "platform/Audio.h"
#include "platform/Random.h"
#include "platform/UI.h"

#include <algorithm>
#include <map>
#include <set>

namespace {

using namespace std::chrono_literals;

// Exercises the gem shop in the loaded hub: button states, purchases, panels and the free chest's
// countdown. Purchases are judged by comparing currencies and bag contents before and after, and
// the shop's static roll results must match what was credited. Button states and countdown text
// are refreshed by frames, so tests tick before reading them, while grants can be read straight
// after the call. The countdown tests set the saved time and the offline or battle clock before
// entering the hub, because the shop settles them when the scene starts.
class ShopTest : public HubFixture {
protected:
    void SetUp() override
    {
        HubFixture::SetUp();
        EnterHub();
    }

    // Units per item key, summed over the icons because one key may occupy several; null entries
    // in the icon list are passed over.
    static std::map<std::string, int> Bag()
    {
        std::map<std::string, int> units;
        for (InventoryIcon* icon : Inventory::pIcon)
            if (icon)
                units[icon->item] += icon->counter;
        return units;
    }

    // The rarities of the items a purchase put into the bag, one entry per unit.
    static std::multiset<std::string> NewItemRarities(const std::map<std::string, int>& before)
    {
        // A multiset, so two new items of the same rarity count as two and its size equals the
        // number of units gained.
        std::multiset<std::string> rarities;
        for (const auto& [key, count] : Bag()) {
            // Potions are counted separately through CountItem and have no place among the
            // rarities.
            if (key == "HealthPotion")
                continue;
            // A key absent from the earlier snapshot counts as 0 before. If the count fell, added
            // is negative and the loop below inserts nothing.
            const int added = count - (before.count(key) ? before.at(key) : 0);
            const std::string base = StoreData::BaseId(key, GameState::lvlMax + 1);
            const CatalogueEntry* entry = ItemCatalogue::Main().Find(base);
            for (int k = 0; k < added; ++k)
                rarities.insert(entry ? ItemRarity::FromCode(entry->rarity) : "unknown " + key);
        }
        return rarities;
    }

    // Chests count from 0 but their layouts from 1: chest 0, slot 2 reads "1Chest/Image2/Text1". A
    // missing slot gives a text that matches no label, so the test fails instead of dereferencing
    // null.
    static std::string SlotText(int chest, int slot)
    {
        GameObject* text = PanelNewItem::instance->PanelItem->FindChild(
            std::to_string(chest + 1) + "Chest/Image" + std::to_string(slot) + "/Text1");
        return text ? text->GetComponent<Text>()->text : "<no slot>";
    }

    // Searches all events recorded so far, so a caller clears them before the action it wants to
    // observe.
    static bool Played(const std::string& clip)
    {
        for (const auto& e : AudioSource::Events())
            if (e.clip == clip)
                return true;
        return false;
    }

    static void SetGems(int gems)
    {
        // Empties the balance before adding, so the result is exactly gems whatever earlier steps
        // left.
        Currency::MinusGems(Currency::gems);
        Currency::PlusGems(gems);
    }
};

TEST_F(ShopTest, TheFreeChestCountdownShowsMinutesAndSeconds)
{
    Shop& s = shop();
    EXPECT_TRUE(s.btnAdChest->interactable) << "no countdown runs on a new profile";
    // Called directly, without a video, so only the chest and its countdown are involved.
    s.AdChest();
    EXPECT_EQ(s.timeAdChest, Shop::AdChestPeriod);
    // The countdown is saved as soon as it starts, without waiting for a frame.
    EXPECT_EQ(GameGPS::GetFloat("timeToSave"), Shop::AdChestPeriod);
    EXPECT_EQ(Currency::gems, 0) << "the chest after a video is free";
    EXPECT_FALSE(Shop::afterAd);
    // Sixty frames are about one second, which takes the 300 s period to 04:59.
    Tick(60);
    EXPECT_EQ(s.textTimerAd->text, "04:59");
    EXPECT_FALSE(s.btnAdChest->interactable);
    // Together with the first 60 this makes 18030 frames, or 300.5 s: half a second past the end
    // of the countdown.
    Tick(299 * 60 + 30);
    EXPECT_EQ(s.textTimerAd->text, "");
    EXPECT_TRUE(s.btnAdChest->interactable);
}

TEST_F(ShopTest, CountdownTextLeavesTheHoursOut)
{
    struct Case {
        std::chrono::system_clock::duration span;
        const char* text;
    };
    // Fractions are cut, not rounded, so 299.9 s reads 04:59. Whole hours are dropped, so 3661 s
    // reads 01:01, and a negative span is held at zero.
    const Case cases[] = {
        { 299s, "04:59" },
        { 300s, "05:00" },
        { 299900ms, "04:59" },
        { 1h + 1min + 1s, "01:01" },
        { 0s, "00:00" },
        { -3s, "00:00" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Shop::CountdownText(c.span), c.text) << c.text;
    }
}

TEST_F(ShopTest, BuyButtonsAreClickableExactlyWhenTheGemsCoverThePrice)
{
    Shop& s = shop();
    s.OpenPanel();
    EXPECT_TRUE(s.TypeCurrency[Shop::ChestPage]->activeSelf());
    // Starts at 1 because the chest page is the first entry; opening the panel must leave only
    // that page showing.
    for (size_t i = 1; i < s.TypeCurrency.size(); ++i) {
        EXPECT_FALSE(s.TypeCurrency[i]->activeSelf()) << "page " << i;
    }
    struct Case {
        int page;
        size_t index;
        int price;
    };
    const Case cases[] = { { Shop::ChestPage, 0, 100 }, { Shop::ChestPage, 1, 300 }, { Shop::ChestPage, 2, 600 },
        { Shop::RunePage, 0, 30 }, { Shop::RunePage, 1, 50 }, { Shop::RunePage, 2, 100 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "page " << c.page << " item " << c.index);
        s.SetCurr(c.page);
        Button* b = c.page == Shop::ChestPage ? s.btnChest[c.index] : s.btnRunes[c.index];
        // Tests both sides of the limit, for example 99 and then 100 gems for the first chest. The
        // tick after each change is needed because a frame updates the button.
        SetGems(c.price - 1);
        Tick();
        EXPECT_FALSE(b->interactable);
        SetGems(c.price);
        Tick();
        EXPECT_TRUE(b->interactable);
        // At this point the balance equals the price, so the gem display must show that same
        // number.
        EXPECT_EQ(s.vaultGem->text, std::to_string(c.price));
    }
}

TEST_F(ShopTest, EachChestGivesItsItemsGoldPotionsAndRuneUpgrades)
{
    struct Case {
        int chest;
        int price;
        std::set<std::string> rarities;
        size_t items;
        // Upper bounds are exclusive: the first chest gives 30 to 69 gold and 1 or 2 potions, and
        // its rune range of 0 to 1 admits only 0.
        int goldLo, goldHi, hpLo, hpHi, runeLo, runeHi;
    };
    const Case cases[] = {
        { 0, 100, { "Common", "Rare" }, 1, 30, 70, 1, 3, 0, 1 },
        { 1, 300, { "Rare", "Epic" }, 1, 150, 200, 3, 5, 100, 120 },
        { 2, 600, { "Epic", "Legendary" }, 2, 450, 600, 7, 10, 200, 250 },
    };
    for (const Case& c : cases)
        for (int seed = 0; seed < 6; ++seed) {
            SCOPED_TRACE(testing::Message() << "chest " << c.chest << " seed " << seed);
            Random::InitState(seed);
            // The 7 gems on top must be left over, which shows that exactly the price was taken.
            SetGems(c.price + 7);
            // Snapshots are needed because gold, runes and potions pile up from one round to the
            // next.
            const float gold = Currency::gold;
            const int runes = Currency::runeUpgrade;
            const auto bag = Bag();
            const int potions = Inventory::CountItem("HealthPotion");
            AudioSource::ClearEvents();
            // Opened first, so that the closed panel checked further down is the work of the
            // purchase.
            shop().OpenPanel();
            shop().OnBuyChest(c.chest);

            EXPECT_EQ(Currency::gems, 7);
            const int goldGot = static_cast<int>(Currency::gold - gold);
            // The roll kept in the static must equal the amount credited, so the two cannot drift
            // apart.
            EXPECT_EQ(goldGot, Shop::goldChest);
            EXPECT_GE(goldGot, c.goldLo);
            EXPECT_LT(goldGot, c.goldHi);
            const int potionsGot = Inventory::CountItem("HealthPotion") - potions;
            EXPECT_EQ(potionsGot, Shop::hpChest);
            EXPECT_GE(potionsGot, c.hpLo);
            EXPECT_LT(potionsGot, c.hpHi);
            const int runesGot = Currency::runeUpgrade - runes;
            EXPECT_EQ(runesGot, Shop::runeChest);
            EXPECT_GE(runesGot, c.runeLo);
            EXPECT_LT(runesGot, c.runeHi);

            const auto rarities = NewItemRarities(bag);
            // Together with the loop below, this fixes both how many items arrive and which
            // rarities they may have.
            EXPECT_EQ(rarities.size(), c.items);
            for (const auto& r : rarities) {
                EXPECT_TRUE(c.rarities.count(r)) << r;
            }

            // The chest layout of the new-item panel: item labels, then the amounts.
            EXPECT_TRUE(PanelNewItem::instance->PanelItem->activeSelf());
            EXPECT_TRUE(PanelNewItem::instance->PanelItem->FindChild(std::to_string(c.chest + 1) + "Chest")->activeSelf());
            // Slots run on from 1 through items, gold, potions and runes. The third chest has two
            // items, so gold is in slot 3, potions in 4 and runes in 5; the first has gold in 2
            // and potions in 3.
            int slot = 1;
            for (size_t k = 0; k < c.items; ++k) {
                const std::string label = SlotText(c.chest, slot++);
                // Searching backwards from position 0 can match only at the very start, so this
                // requires the label to begin with the colour tag.
                EXPECT_EQ(label.rfind("<color=", 0), 0u) << label;
                EXPECT_NE(label.find("</color>"), std::string::npos) << label;
            }
            EXPECT_EQ(SlotText(c.chest, slot++), "X" + std::to_string(goldGot));
            EXPECT_EQ(SlotText(c.chest, slot++), "X" + std::to_string(potionsGot));
            // The first chest gives 0 runes, so no rune slot is read for it.
            if (c.chest > 0) {
                EXPECT_EQ(SlotText(c.chest, slot++), "X" + std::to_string(runesGot));
            }
            EXPECT_FALSE(shop().Panel->activeSelf());
            EXPECT_TRUE(UIScript::isNotifInventory);
            EXPECT_TRUE(Played("sfx/openChest"));
            // Hidden again, so that in the next round an active panel must come from the new
            // purchase.
            PanelNewItem::instance->PanelItem->SetActive(false);
            // The bag has room for a few chests only; what they gave goes again.
            for (const auto& [key, count] : Bag())
                if (key != "HealthPotion" && count > (bag.count(key) ? bag.at(key) : 0))
                    Inventory::UseItem(key, count - (bag.count(key) ? bag.at(key) : 0));
        }
}

TEST_F(ShopTest, ItemLabelsTakeTheColourOfTheirRarity)
{
    struct Case {
        const char* rarity;
        const char* label;
    };
    // Common takes a named colour and the other three take hex codes; the item name stands
    // unchanged between the tags.
    const Case cases[] = { { "Common", "<color=green>Cap</color>" }, { "Rare", "<color=#4796FF>Cap</color>" },
        { "Epic", "<color=#F848FF>Cap</color>" }, { "Legendary", "<color=#FFA00D>Cap</color>" } };
    for (const Case& c : cases) {
        EXPECT_EQ(Shop::ItemLabel(c.rarity, "Cap"), c.label);
    }
}

TEST_F(ShopTest, APurchaseThePlayerCannotPayForIsRefused)
{
    const auto bag = Bag();
    // One gem short of chest 1 and well short of chest 2, so both calls must leave the balance at
    // 299.
    SetGems(299);
    shop().OnBuyChest(1);
    shop().OnBuyChest(2);
    EXPECT_EQ(Currency::gems, 299);
    // One gem short of the 100 that rune 2 costs.
    SetGems(99);
    shop().OnBuyRune(2);
    EXPECT_EQ(Currency::gems, 99);
    EXPECT_EQ(Currency::gold, 0);
    EXPECT_EQ(Currency::runeUpgrade, 0);
    EXPECT_EQ(Currency::Rune[2], 0);
    // Compares whole bags, so an added, lost or changed item would show.
    EXPECT_EQ(Bag(), bag);
    // A refusal logs the price and the balance, which tells it apart from a call that did nothing.
    EXPECT_TRUE(Log::Contains("Shop: chest 1 costs 300 gems, the player has 299"));
    EXPECT_TRUE(Log::Contains("Shop: the Legendary Rune costs 100 gems, the player has 99"));
    // Valid chest indexes are 0 to 2; the first one past the end is reported instead of being
    // used.
    shop().OnBuyChest(3);
    EXPECT_TRUE(Log::Contains("Shop: there is no chest 3"));
}

TEST_F(ShopTest, EachRuneCostsItsPriceAndIsSavedAtOnce)
{
    const char* names[] = { "Rare Rune", "Epic Rune", "Legendary Rune" };
    const int prices[] = { 30, 50, 100 };
    for (int id = 0; id < 3; ++id) {
        SCOPED_TRACE(id);
        // Exactly the price, so a balance of 0 afterwards shows the full cost was taken and that
        // an equal balance is enough.
        SetGems(prices[id]);
        shop().OpenPanel();
        shop().OnBuyRune(id);
        EXPECT_EQ(Currency::gems, 0);
        EXPECT_EQ(Currency::Rune[static_cast<size_t>(id)], 1);
        // Read back with no tick in between, so the rune must have been saved within the purchase
        // call.
        EXPECT_EQ(GameGPS::GetInt("Rune" + std::to_string(id)), 1);
        EXPECT_EQ(PanelNewItem::instance->textItem->text, names[id]);
        EXPECT_EQ(PanelNewItem::instance->imageItem->sprite.name, SpriteCollector::instance->spriteRune[static_cast<size_t>(id)].name);
        EXPECT_FALSE(shop().Panel->activeSelf());
    }
}

TEST_F(ShopTest, TheMenuButtonOpensTheChestPageAndTheDescriptionsOneAtATime)
{
    AudioSource::ClearEvents();
    auto* button = GameObject::Find("Canvas")->FindChild("HubMenu/BtnShop")->GetComponent<Button>();
    ASSERT_TRUE(button->Click());
    Shop& s = shop();
    EXPECT_TRUE(s.Panel->activeSelf());
    EXPECT_TRUE(s.SelectCurr[Shop::ChestPage]->activeSelf());
    EXPECT_FALSE(s.SelectCurr[Shop::RunePage]->activeSelf());
    EXPECT_TRUE(Played("sfx/selectMenu"));
    // The way to the web store is for signed-in players only.
    Tick();
    // With an empty list the loops below would pass without checking anything.
    ASSERT_FALSE(s.goList.empty());
    for (GameObject* o : s.goList) {
        EXPECT_FALSE(o->activeSelf());
    }
    PlayerDataModel::GetInstance().SetUserData("7", "token", "hero@runedeep.example", "pw");
    // Visibility follows the sign-in state on the next frame, not at the moment the user data is
    // set.
    Tick();
    for (GameObject* o : s.goList) {
        EXPECT_TRUE(o->activeSelf());
    }
    s.OpenAboutChest(2);
    EXPECT_TRUE(s.PanelAbout->activeSelf());
    // Counting the active descriptions proves that the others are off; the next line shows that
    // the open one is the one asked for.
    EXPECT_EQ(std::count_if(s.AboutChest.begin(), s.AboutChest.end(), [](GameObject* o) { return o->activeSelf(); }), 1);
    EXPECT_TRUE(s.AboutChest[2]->activeSelf());
}

TEST_F(ShopTest, TheFreeChestButtonShowsAVideoWhoseEndGrantsTheChest)
{
    Shop& s = shop();
    s.OpenPanel();
    // Lets a frame settle the button's state before it is clicked.
    Tick();
    ASSERT_TRUE(s.btnAdChest->Click());
    ASSERT_TRUE(ads->Showing());
    // Ending the video runs the manager's callback, which opens the chest in the shop. The button
    // must have chosen the free-chest kind, since the test does not set idRew.
    ads->Complete();
    EXPECT_EQ(s.timeAdChest, Shop::AdChestPeriod);
    EXPECT_GT(Currency::gold, 0);
    EXPECT_EQ(Currency::gems, 0);
    EXPECT_EQ(Quests::curProgress[Quests::AdViews], 1);
    Tick();
    EXPECT_FALSE(s.btnAdChest->interactable);
}

// Countdown bookkeeping across scene starts, without the boot: the offline and battle clocks
// are set as TimeManager would leave them.
class ShopCountdownTest : public HubFixture { };

TEST_F(ShopCountdownTest, OfflineTimeIsTakenOffOnceAtTheFirstStart)
{
    // Both values have to be in place before the hub starts: 200 saved seconds less 150 offline
    // leave 50.
    GameGPS::SetFloat("timeToSave", 200);
    TimeManager::timePassed = 150;
    EnterHub();
    // The tolerance covers the two frames that EnterHub ticks, about 0.03 s.
    EXPECT_NEAR(shop().timeAdChest, 50, 0.1f);
    EnterHub();
    EXPECT_NEAR(shop().timeAdChest, 50, 0.1f) << "a later hub start owes nothing to the offline time";
    // Makes the next hub start the first of a run again, so offline time is charged once more.
    Restart();
    GameGPS::SetFloat("timeToSave", 200);
    // More time has passed than was left, 200 - 400, so the countdown stops at 0 and the chest is
    // available.
    TimeManager::timePassed = 400;
    EnterHub();
    EXPECT_EQ(shop().timeAdChest, 0);
    EXPECT_TRUE(shop().btnAdChest->interactable);
}

TEST_F(ShopCountdownTest, ACountdownBegunLaterInTheRunIsNotChargedTheOfflineTime)
{
    // The first hub start uses up the offline time while no countdown is running. A later charge
    // would leave about 150 instead of 300.
    TimeManager::timePassed = 150;
    EnterHub();
    shop().AdChest();
    EnterHub();
    EXPECT_NEAR(shop().timeAdChest, 300, 0.1f);
}

TEST_F(ShopCountdownTest, ABattleIsTakenOffOnceHoweverOftenTheHubStartsAfterIt)
{
    GameGPS::SetFloat("timeToSave", 200);
    TimeManager::timeInBattle = 40;
    EnterHub();
    // 200 saved seconds less 40 in battle leave 160.
    EXPECT_NEAR(shop().timeAdChest, 160, 0.1f);
    // The hub again, with no battle between (an automatic sign-in reloads it): only the
    // seconds since the last store of the countdown may be lost, never the battle again.
    Tick(60);
    EnterHub();
    // The 159 allows for the second just ticked, and SavePeriod for the age of the last stored
    // value. Charging the battle again would leave about 120.
    EXPECT_GT(shop().timeAdChest, 159 - Shop::SavePeriod - 0.1f);
    EXPECT_LE(shop().timeAdChest, 160.1f);
    // A stage start clears the battle clock; the next battle lasts 30 s.
    TimeManager::timeInBattle = 0;
    EnterHub(Scenes::Init);
    // Set only after a scene has started with the clock at 0, so these 30 s count as a new battle:
    // 160 - 30 = 130, less the second already played.
    TimeManager::timeInBattle = 30;
    EnterHub();
    EXPECT_GT(shop().timeAdChest, 129 - Shop::SavePeriod - 0.1f);
    EXPECT_LE(shop().timeAdChest, 130.1f);
}

}
