#include "ItemsFixture.h"
#include "core/GameState.h"

#include "content/progression/ProgressionContent.h"
#include "core/Currency.h"
#include "core/Tutorial.h"
#include "core/UIScript.h"
#include "items/InventoryIcon.h"
#include "items/PanelCraft.h"
#include "items/PanelNewItem.h"
#include "progression/Quests.h"

#include "platform/Random.h"
#include "platform/UI.h"

#include <gtest/gtest.h>

namespace {
class PanelCraftTest : public ItemsFixture {
protected:
    void SetUp() override
    {
        ItemsFixture::SetUp();
        Tutorial::isOverTut = true;
        Build();
        panels = ProgressionContent::Build();
        craft = panels.craft;
        Tick();
    }

    void Fund(int parts, float gold, int essence)
    {
        Currency::spareParts = parts;
        Currency::gold = gold;
        Currency::legEssence = essence;
    }

    // Chooses with the panel's buttons and lets a frame refresh it.
    void Choose(int kind, int rarity)
    {
        craft->OpenPanel();
        if (kind >= 0)
            craft->ChooseArmor(kind);
        if (rarity >= 0)
            craft->ChooseRarity(rarity);
        Tick();
    }

    int BagUnits() const
    {
        int n = 0;
        for (InventoryIcon* icon : Inventory::pIcon)
            n += icon->counter;
        return n;
    }

    ProgressionContent::Built panels;
    PanelCraft* craft { nullptr };
};

TEST_F(PanelCraftTest, PricesAndLevelsFollowTheHighestStageLevel)
{
    struct Case {
        int lvlMax, rarity;
        const char* parts;
        const char* gold;
        const char* levels;
    };
    const Case cases[] = {
        { 1, 0, "80", "60", "Level: 1-1" },
        { 1, 1, "150", "160", "Level: 1-1" },
        { 2, 0, "85", "66", "Level: 1-2" },
        { 10, 2, "283", "311", "Level: 8-10" },
        { 10, 0, "125", "114", "Level: 8-10" },
    };
    Fund(100000, 100000, 10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lvlMax);
        GameState::lvlMax = c.lvlMax;
        Choose(0, c.rarity);
        EXPECT_EQ(craft->textPrice->text, c.parts);
        EXPECT_EQ(craft->textGold->text, c.gold);
        EXPECT_TRUE(craft->btnCraft->IsPressable());
        EXPECT_FALSE(craft->btnLegCraft->gameObject()->activeSelf());
        std::string descr = craft->textDescr->text;
        EXPECT_EQ(descr.substr(descr.size() - std::string(c.levels).size()), c.levels);
    }
}

TEST_F(PanelCraftTest, LegendaryUsesItsOwnButtonAndNeedsThreeEssence)
{
    GameState::lvlMax = 1;
    Fund(360, 300, 2);
    Choose(3, 3);
    EXPECT_FALSE(craft->btnCraft->gameObject()->activeSelf());
    EXPECT_TRUE(craft->btnLegCraft->gameObject()->activeSelf());
    EXPECT_EQ(craft->textLegPriceParts->text, "360");
    EXPECT_EQ(craft->textGoldLeg->text, "300");
    EXPECT_EQ(craft->textLegPriceEssence->text, "3");
    EXPECT_FALSE(craft->btnLegCraft->interactable);
    Currency::legEssence = 3;
    Tick();
    EXPECT_TRUE(craft->btnLegCraft->interactable);
    EXPECT_EQ(craft->textDescr->text,
        "Armor Type: Bow\nArmor Rarity: <color=#FFA00D>Legendary</color>\nLevel: 1-1");
}

TEST_F(PanelCraftTest, PromptsUntilKindAndRarityAreChosen)
{
    Fund(100000, 100000, 10);
    struct Case {
        int kind, rarity;
        const char* prompt;
    };
    const Case cases[] = {
        { -1, -1, "Please select an armor type and rarity" },
        { -1, 1, "Please select an armor type" },
        { 2, -1, "Please select rarity" },
    };
    for (const Case& c : cases) {
        Choose(c.kind, c.rarity);
        EXPECT_EQ(craft->textDescr->text, c.prompt);
        EXPECT_FALSE(craft->btnCraft->interactable);
        EXPECT_FALSE(craft->btnLegCraft->interactable);
        EXPECT_EQ(craft->textPrice->text, "0");
        EXPECT_EQ(craft->textGold->text, "0");
    }
}

TEST_F(PanelCraftTest, TheButtonWaitsForBothBalances)
{
    GameState::lvlMax = 1;
    Fund(79, 60, 0);
    Choose(4, 0);
    EXPECT_FALSE(craft->btnCraft->interactable);
    Currency::spareParts = 80;
    Currency::gold = 59;
    Tick();
    EXPECT_FALSE(craft->btnCraft->interactable);
    Currency::gold = 60;
    Tick();
    EXPECT_TRUE(craft->btnCraft->interactable);
}

TEST_F(PanelCraftTest, CraftingPaysGrantsAnItemInTheRangeAndCountsTheQuest)
{
    Random::InitState(7);
    GameState::lvlMax = 10;
    Fund(1000, 1000, 0);
    int before = BagUnits();
    Choose(1, 1);
    ASSERT_TRUE(craft->btnCraft->Click());
    EXPECT_EQ(Currency::spareParts, 1000 - 204);
    EXPECT_FLOAT_EQ(Currency::gold, 1000 - 223);
    EXPECT_EQ(BagUnits(), before + 1);
    EXPECT_GE(PanelCraft::curLvl, 8);
    EXPECT_LE(PanelCraft::curLvl, 10);
    std::string variant;
    for (InventoryIcon* icon : Inventory::pIcon)
        if (icon->item.find("[" + std::to_string(PanelCraft::curLvl) + "]") != std::string::npos)
            variant = icon->item;
    ASSERT_FALSE(variant.empty()) << "a variant of the crafted level is in the bag";
    const StoreItem* made = Store().Find(variant);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->type, "Armor");
    EXPECT_EQ(panels.newItem->textItem->text,
        "<color=#3BFFE4>" + made->namepublic + "</color>\n<color=#4796FF>Rare</color> Armor\nLevel "
            + std::to_string(PanelCraft::curLvl));
    EXPECT_TRUE(panels.newItem->PanelItem->activeSelf());
    EXPECT_FALSE(craft->Panel->activeSelf());
    EXPECT_TRUE(UIScript::isNotifInventory);
    EXPECT_EQ(Quests::curProgress[Quests::Crafts], 1);
    EXPECT_EQ(GameGPS::GetInt("CraftItemsCount"), 1);
}

TEST_F(PanelCraftTest, CraftingDuringAnArenaRunTakesThePriceAndGrantsNothing)
{
    GameState::arena = true;
    GameState::lvlMax = 1;
    Fund(1000, 1000, 5);
    int before = BagUnits();
    Choose(2, 3);
    ASSERT_TRUE(craft->btnLegCraft->Click());
    EXPECT_EQ(Currency::spareParts, 1000 - 360);
    EXPECT_FLOAT_EQ(Currency::gold, 1000 - 300);
    EXPECT_EQ(Currency::legEssence, 2);
    EXPECT_EQ(BagUnits(), before);
}

TEST_F(PanelCraftTest, ACraftThatTheBalancesDoNotCoverIsRefused)
{
    GameState::lvlMax = 1;
    Fund(10, 10, 0);
    Choose(0, 0);
    craft->Craft();
    EXPECT_EQ(Currency::spareParts, 10);
    EXPECT_FLOAT_EQ(Currency::gold, 10);
    EXPECT_EQ(Quests::curProgress[Quests::Crafts], 0);
    EXPECT_TRUE(Log::Contains("PanelCraft: balances do not cover 80 parts, 60 gold, 0 essence"));
}
}
