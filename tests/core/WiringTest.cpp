// The content's wiring check: every missing reference is named with its component.
#include "EngineTest.h"

#include "core/Wiring.h"

#include "platform/Log.h"

#include <gtest/gtest.h>

TEST_F(EngineTest, WiringNamesEveryMissingFieldWithItsComponent)
{
    int present = 0;
    // Lines logged earlier would spoil the check that a complete wiring logs nothing.
    Log::ClearLines();
    EXPECT_TRUE(Wiring::Check("PanelCraft", { { "Panel", &present }, { "btnCraft", &present } }));
    EXPECT_TRUE(Log::Lines().empty());

    // Two null references in one call show that checking goes on after the first.
    EXPECT_FALSE(Wiring::Check(
        "PanelCraft", { { "Panel", &present }, { "btnCraft", nullptr }, { "textGold", nullptr } }));
    EXPECT_TRUE(Log::Contains("PanelCraft: btnCraft is not wired"));
    EXPECT_TRUE(Log::Contains("PanelCraft: textGold is not wired"));
    // Lines about PanelCraft cannot match this, as "Craft" follows "Panel" there.
    EXPECT_FALSE(Log::Contains("Panel is not wired"));
}
