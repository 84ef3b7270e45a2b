/*
 * Checks the panel that announces a new item, both in its default layout and in the three chest
 * layouts. Show fills the default layout with a text and a picture, while OpenPanel picks a chest
 * layout by index and adds the amounts held in the static chest fields. The last test follows the
 * pop-in frame by frame.
 */
#include "EngineTest.h"

#include "content/InstallContent.h"
#include "content/progression/ProgressionContent.h"
#include "items/PanelNewItem.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/UI.h"

#include <gtest/gtest.h>

namespace {
class PanelNewItemTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        InstallContent();
        panel = ProgressionContent::Build().newItem;
        Tick();
    }

    std::string SlotText(const std::string& layout, int n)
    {
        GameObject* t = panel->PanelItem->FindChild(layout + "/Image" + std::to_string(n) + "/Text1");
        return t ? t->GetComponent<Text>()->text : "<none>";
    }

    PanelNewItem* panel { nullptr };
};

TEST_F(PanelNewItemTest, TheDefaultLayoutShowsTextAndPicture)
{
    EXPECT_FALSE(panel->PanelItem->activeSelf());
    PanelNewItem::Show("Upgrade Successfully! \nLevel: 4", Sprite { "items/icon/x" });
    EXPECT_TRUE(panel->PanelItem->activeSelf());
    EXPECT_EQ(panel->textItem->text, "Upgrade Successfully! \nLevel: 4");
    EXPECT_EQ(panel->imageItem->sprite.name, "items/icon/x");
    for (const char* chest : { "1Chest", "2Chest", "3Chest" })
        EXPECT_FALSE(panel->PanelItem->FindChild(chest)->activeSelf()) << chest;
    EXPECT_TRUE(panel->PanelItem->FindChild("Default")->activeSelf());
}

TEST_F(PanelNewItemTest, ChestLayouts)
{
    // These amounts are static and stay set for all the OpenPanel calls below, so the later
    // layouts still show X500, X3 and X40.
    PanelNewItem::goldChest = 500;
    PanelNewItem::hpChest = 3;
    PanelNewItem::runeChest = 40;
    // The index counts from zero while the layout names count from one, so 2 opens "3Chest". Two
    // items fill slots 1 and 2, which moves gold, potions and runes to slots 3, 4 and 5.
    panel->OpenPanel(2, Sprite { "a" }, Sprite { "b" }, "Sword", "Bow");
    EXPECT_FALSE(panel->PanelItem->FindChild("Default")->activeSelf());
    EXPECT_TRUE(panel->PanelItem->FindChild("3Chest")->activeSelf());
    EXPECT_EQ(panel->PanelItem->FindChild("3Chest/Image2")->GetComponent<Image>()->sprite.name, "b");
    const std::vector<std::string> three { SlotText("3Chest", 1), SlotText("3Chest", 2),
        SlotText("3Chest", 3), SlotText("3Chest", 4), SlotText("3Chest", 5) };
    EXPECT_EQ(three, (std::vector<std::string> { "Sword", "Bow", "X500", "X3", "X40" }));

    panel->OpenPanel(0, Sprite { "a" }, Sprite {}, "Helmet", "");
    EXPECT_FALSE(panel->PanelItem->FindChild("3Chest")->activeSelf());
    // With a single item the amounts move up: gold is in slot 2 here, not in slot 3.
    EXPECT_EQ(SlotText("1Chest", 1), "Helmet");
    EXPECT_EQ(SlotText("1Chest", 2), "X500");
    EXPECT_EQ(SlotText("1Chest", 3), "X3");

    panel->OpenPanel(1, Sprite { "a" }, Sprite {}, "Armor", "");
    EXPECT_EQ(SlotText("2Chest", 4), "X40");
    // Index 3 is one past the last layout and must be reported in the log.
    panel->OpenPanel(3, Sprite {}, Sprite {}, "", "");
    EXPECT_TRUE(Log::Contains("PanelNewItem: no chest layout 3"));
}

TEST_F(PanelNewItemTest, PopsInOverFifteenFrames)
{
    Tick();
    EXPECT_FLOAT_EQ(panel->PanelItem->transform().localScale().x, PanelNewItem::HiddenScale);
    PanelNewItem::Show("x", Sprite {});
    // Fourteen frames leave the scale below 1 and the fifteenth brings it to about 1.01. Five more
    // frames must not carry it further.
    Tick(14);
    EXPECT_LT(panel->PanelItem->transform().localScale().x, 1);
    Tick();
    EXPECT_NEAR(panel->PanelItem->transform().localScale().x, 1.01f, 1e-4);
    Tick(5);
    EXPECT_NEAR(panel->PanelItem->transform().localScale().y, 1.01f, 1e-4);
}
}
