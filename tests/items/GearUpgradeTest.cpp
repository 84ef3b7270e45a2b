/*
 * Checks the odds and the price of raising a piece of gear by one level, then the panel that does
 * it. The rule tests call static functions on installed data. The fixture tests build the bag, the
 * shop and the panels, grant a helmet, tap its icon and press the upgrade button, then read the
 * effects from the bag, the currencies, the saved counters and the log. The selection lives in
 * static fields of GearUpgrade, and the button needs both a selection and enough of the two
 * currencies, so a test grants and pays in before it clicks.
 */
#include "ItemsFixture.h"

#include "content/progression/ProgressionContent.h"
#include "core/Currency.h"
#include "core/Tutorial.h"
#include "items/GearUpgrade.h"
#include "items/InventoryIcon.h"
#include "items/PanelNewItem.h"
#include "progression/Quests.h"

#include "platform/Random.h"
#include "platform/UI.h"

#include <gtest/gtest.h>

namespace {
TEST(GearUpgradeRules, ChanceByLevel)
{
    ProgressionContent::InstallData();
    // Up to level 10 the chance is 100. From 11 the samples follow 100 minus the level, so 50
    // gives 50 and 93 gives 7, and the value then stays at 7, as 94 and 120 show.
    const std::pair<int, int> cases[]
        = { { 1, 100 }, { 10, 100 }, { 11, 89 }, { 50, 50 }, { 93, 7 }, { 94, 7 }, { 120, 7 } };
    for (auto [lvl, chance] : cases)
        EXPECT_EQ(GearUpgrade::Chance(lvl), chance) << "level " << lvl;
}

TEST(GearUpgradeRules, PricesByRarityAndLevel)
{
    ProgressionContent::InstallData();
    struct Case {
        int rarity, lvl, runes, gold;
    };
    // Rarity 1 at level 5 costs 45 runes and 110 gold. The fixture tests below fit a step of 3
    // runes and 8 gold per level: level 3 costs 39 and 94, level 95 costs 315 and 830.
    const Case cases[] = { { 0, 1, 32, 74 }, { 1, 5, 45, 110 }, { 2, 10, 70, 190 }, { 3, 20, 150, 470 } };
    for (const Case& c : cases) {
        EXPECT_EQ(GearUpgrade::PriceRunes(c.rarity, c.lvl), c.runes) << c.rarity << " " << c.lvl;
        EXPECT_EQ(GearUpgrade::PriceGold(c.rarity, c.lvl), c.gold) << c.rarity << " " << c.lvl;
    }
}

class GearUpgradeTest : public ItemsFixture {
protected:
    void SetUp() override
    {
        ItemsFixture::SetUp();
        Tutorial::isOverTut = true;
        Build();
        panels = ProgressionContent::Build();
        upgrade = panels.upgrade;
        Tick();
        helmet = FirstId(1, ItemCatalogue::TypeHelmet);
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with an
        // empty id.
        ASSERT_FALSE(helmet.empty());
    }

    InventoryIcon* Icon(const std::string& item)
    {
        for (InventoryIcon* i : Inventory::pIcon)
            if (i->item == item)
                return i;
        return nullptr;
    }

    // Opens the upgrade panel and taps the item's icon in the bag.
    void SelectFromBag(const std::string& variant)
    {
        upgrade->Open();
        Tick();
        InventoryIcon* icon = Icon(variant);
        // The item has to be granted before this helper is called. ASSERT_NE leaves only the
        // helper, so the calling test still runs on after a failure here.
        ASSERT_NE(icon, nullptr) << variant;
        Inventory::Focus(icon);
        Tick(2);
    }

    ProgressionContent::Built panels;
    GearUpgrade* upgrade { nullptr };
    std::string helmet;
};

TEST_F(GearUpgradeTest, ABagTapSelectsTheItemAndThePanelShowsItsNextLevel)
{
    Shop().GetEquip(helmet, 5, "Helmet", "");
    const std::string variant = StoreData::VariantName(helmet, 5);
    upgrade->Open();
    Tick();
    EXPECT_EQ(upgrade->textInfo->text, "Select Armor");
    EXPECT_FALSE(upgrade->btnUpgrade->interactable);
    EXPECT_TRUE(Inventory::Active) << "the bag opens with the panel";

    Inventory::Focus(Icon(variant));
    Tick(2);
    ASSERT_TRUE(GearUpgrade::isAppoint);
    EXPECT_EQ(GearUpgrade::item.name, variant);
    EXPECT_EQ(GearUpgrade::rarity, 1);
    EXPECT_EQ(upgrade->textPrice->text, "45");
    EXPECT_EQ(upgrade->textPriceGold->text, "110");
    const StoreItem& v = *Store().Find(variant);
    auto gains = GearUpgrade::Gains(v);
    EXPECT_FLOAT_EQ(gains[0], v.damage * 1.2f - v.damage);
    const std::string& info = upgrade->textInfo->text;
    // rfind with position 0 can match only at the start, so the text has to begin with the rarity,
    // level and damage lines.
    EXPECT_EQ(info.rfind("<color=#4796FF>Rare</color>\nLevel: 5<color=green> +1</color>\nDamage: ", 0), 0u)
        << info;
    EXPECT_NE(info.find("\nUpgrade Chance: 100%"), std::string::npos) << info;
    EXPECT_FALSE(upgrade->btnUpgrade->interactable);
    // Exactly the price is enough: 45 runes and 110 gold turn the button on at the next tick.
    Currency::runeUpgrade = 45;
    Currency::gold = 110;
    Tick();
    EXPECT_TRUE(upgrade->btnUpgrade->interactable);
}

TEST_F(GearUpgradeTest, ThePotionCannotBeSelected)
{
    Inventory::AddItem("HealthPotion", 1);
    SelectFromBag("HealthPotion");
    EXPECT_FALSE(GearUpgrade::isAppoint);
}

TEST_F(GearUpgradeTest, ASuccessReplacesOneUnitByTheNextLevel)
{
    Shop().GetEquip(helmet, 3, "Helmet", "");
    const std::string old = StoreData::VariantName(helmet, 3);
    const std::string next = StoreData::VariantName(helmet, 4);
    // Level 3 has a chance of 100, so no seed is needed. The sums cover both upgrades of this
    // test: 61 runes and 106 gold remain after the first, 22 and 12 after the second.
    Currency::runeUpgrade = 100;
    Currency::gold = 200;
    SelectFromBag(old);
    ASSERT_TRUE(upgrade->btnUpgrade->Click());
    EXPECT_EQ(Inventory::CountItem(old), 0);
    EXPECT_EQ(Icon(old), nullptr) << "the last unit's icon leaves the bag";
    EXPECT_EQ(Inventory::CountItem(next), 1);
    EXPECT_EQ(Currency::runeUpgrade, 100 - 39);
    EXPECT_FLOAT_EQ(Currency::gold, 200 - 94);
    EXPECT_EQ(panels.newItem->textItem->text, "Upgrade Successfully! \nLevel: 4");
    EXPECT_FALSE(upgrade->Panel->activeSelf());
    EXPECT_FALSE(Inventory::Active);
    EXPECT_EQ(GameGPS::GetInt("UpgradeItemsCount"), 1);

    // Upgrading into a variant already owned raises its count.
    Shop().GetEquip(helmet, 3, "Helmet", "");
    SelectFromBag(old);
    ASSERT_TRUE(upgrade->btnUpgrade->Click());
    EXPECT_EQ(Inventory::CountItem(next), 2);
}

TEST_F(GearUpgradeTest, AFailedAttemptKeepsTheItemAndStillCostsAndCounts)
{
    Random::InitState(3);
    Shop().GetEquip(helmet, 95, "Helmet", "");
    const std::string variant = StoreData::VariantName(helmet, 95);
    Currency::runeUpgrade = 100000;
    Currency::gold = 100000;
    SelectFromBag(variant);
    int attempts = 0;
    bool failed = false;
    while (!failed && attempts < 40) {
        ASSERT_TRUE(upgrade->btnUpgrade->Click());
        ++attempts;
        // The unit is still there only when the attempt failed, since a success replaces it by
        // level 96.
        failed = Inventory::CountItem(variant) == 1;
        Tick();
    }
    ASSERT_TRUE(failed) << "a 7 % chance failed in 40 attempts";
    EXPECT_TRUE(Log::Contains("Upgrade Failed"));
    EXPECT_EQ(Currency::runeUpgrade, 100000 - attempts * 315);
    EXPECT_FLOAT_EQ(Currency::gold, static_cast<float>(100000 - attempts * 830));
    EXPECT_EQ(Quests::curProgress[Quests::Upgrades], attempts);
    EXPECT_EQ(GameGPS::GetInt("UpgradeItemsCount"), attempts);
    EXPECT_TRUE(upgrade->Panel->activeSelf()) << "the same item can be tried again at once";
    EXPECT_TRUE(GearUpgrade::isAppoint);
}
}
