/*
 * Tests the passive upgrades: their starting values, what an upgrade adds, and that levels return
 * from the save after a restart. Levels and powers are statics, which SetStartPassSpell fills from
 * the saved profile.
 */
#include "EngineTest.h"

#include "combat/PassiveSpell.h"
#include "core/GameGPS.h"
#include "core/Tutorial.h"

#include "platform/GameObject.h"

namespace {
class PassiveSpellTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // Saves are written only once the hub tour is over.
        Tutorial::isOverTut = true;
    }
};

TEST_F(PassiveSpellTest, NewProfileHasNothing)
{
    PassiveSpell::SetStartPassSpell();
    EXPECT_EQ(PassiveSpell::nameSpell[0], "Extra Health");
    EXPECT_EQ(PassiveSpell::nameSpell[1], "");
    EXPECT_EQ(PassiveSpell::lvlSpell[0], 0);
    EXPECT_EQ(PassiveSpell::powerSpell[0], 0);
}

TEST_F(PassiveSpellTest, UpgradesAddHealthAndSurviveARestart)
{
    auto* p = GameObject::Create("Passive")->AddComponent<PassiveSpell>();
    for (int i = 0; i < 3; ++i)
        p->UpgradePassiveSpell(0);
    p->UpgradePassiveSpell(1);
    EXPECT_EQ(PassiveSpell::lvlSpell[0], 3);
    // Each upgrade of the first passive adds 25, so three give 75. The second one gains a level
    // but no power.
    EXPECT_EQ(PassiveSpell::powerSpell[0], 75);
    EXPECT_EQ(PassiveSpell::lvlSpell[1], 1);
    EXPECT_EQ(PassiveSpell::powerSpell[1], 0);
    Restart();
    // The restart clears the statics, so the flag is set again and the save opened before the
    // levels are read back.
    Tutorial::isOverTut = true;
    GameGPS::Initialize(false, nullptr, nullptr);
    PassiveSpell::SetStartPassSpell();
    EXPECT_EQ(PassiveSpell::lvlSpell[0], 3);
    EXPECT_EQ(PassiveSpell::powerSpell[0], 75);
    EXPECT_EQ(PassiveSpell::lvlSpell[1], 1);
}

TEST_F(PassiveSpellTest, UnknownPassiveChangesNothing)
{
    auto* p = GameObject::Create("Passive")->AddComponent<PassiveSpell>();
    // An index outside the two passives, above or below, must neither change a level nor write a
    // save key.
    p->UpgradePassiveSpell(2);
    p->UpgradePassiveSpell(-1);
    EXPECT_EQ(PassiveSpell::lvlSpell, (std::array<int, 2> { 0, 0 }));
    EXPECT_FALSE(GameGPS::HasKey("lvlPassSpell2"));
}
}
