/*
 * Exercises the disassemble panel from both ends: the first test goes through the shop, selecting
 * an owned armour piece and accepting its disassembly, and the second opens the panel directly to
 * watch its scale. Both reach the panel through the set built in SetUp, after the shop and the
 * tutorial flag are ready. The shop's chosen sprite is the link between the two: the panel has to
 * show the same picture.
 */
#include "ItemsFixture.h"

#include "content/progression/ProgressionContent.h"
#include "core/Currency.h"
#include "core/Tutorial.h"
#include "items/PanelDisassemble.h"
#include "progression/Quests.h"

#include "platform/UI.h"

#include <gtest/gtest.h>

namespace {
class PanelDisassembleTest : public ItemsFixture {
protected:
    void SetUp() override
    {
        ItemsFixture::SetUp();
        Tutorial::isOverTut = true;
        Build();
        panels = ProgressionContent::Build();
        Tick();
    }

    ProgressionContent::Built panels;
};

TEST_F(PanelDisassembleTest, TheStoresButtonOpensItAndAcceptingDisassemblesAndCounts)
{
    PanelDisassemble* d = panels.disassemble;
    EXPECT_FALSE(d->Panel->activeSelf());
    const std::string id = FirstId(3, ItemCatalogue::TypeArmor);
    Shop().GetEquip(id, 2, "Armor", "");
    const std::string variant = StoreData::VariantName(id, 2);
    Shop().ItemInfo(nullptr);
    // The piece is found by its variant name, since the shop selects an icon and not a name.
    // Without this selection the panel would have no armour piece to show or take apart.
    for (InventoryIcon* icon : Inventory::pIcon)
        if (icon->item == variant)
            Shop().ItemInfo(icon);
    Shop().OpenPanelDisassemble();
    Tick();
    EXPECT_TRUE(d->Panel->activeSelf());
    EXPECT_EQ(d->imageIcon->sprite, InventoryShop::spriteItem);
    EXPECT_FALSE(d->imageIcon->sprite.empty());

    ASSERT_TRUE(d->buttonAccept->Click());
    EXPECT_EQ(Inventory::CountItem(variant), 0);
    EXPECT_EQ(Currency::spareParts, 65);
    EXPECT_EQ(Currency::legEssence, 1);
    EXPECT_EQ(Quests::curProgress[Quests::Disassemblies], 1);
    EXPECT_FALSE(d->Panel->activeSelf());
}

TEST_F(PanelDisassembleTest, PopsInWhenShown)
{
    PanelDisassemble* d = panels.disassemble;
    PanelDisassemble::OpenPanel(Sprite { "icon" });
    EXPECT_EQ(d->imageIcon->sprite.name, "icon");
    Tick(15);
    EXPECT_NEAR(d->Panel->transform().localScale().x, 1.01f, 1e-4);
    d->Close();
    // One tick after closing is enough to expect HiddenScale again, while the pop-in was given
    // fifteen.
    Tick();
    EXPECT_FLOAT_EQ(d->Panel->transform().localScale().x, PanelDisassemble::HiddenScale);
}
}
