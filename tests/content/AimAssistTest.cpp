/*
 * Checks that starting the basic attack turns the hero towards the nearest living enemy in reach,
 * and when it must leave the facing alone. The fixture builds the hero, the skill manager and the
 * joystick reader; a test then places enemies, ticks so they are set up, calls Attack and reads
 * hero->Direction at once, since the turn happens inside the call. The last test needs none of
 * this and checks the reach and facing functions directly.
 */
#include "EngineTest.h"

#include "combat/ActiveSpellManager.h"
#include "combat/CombatUnit.h"
#include "content/InstallContent.h"
#include "content/battle/AimAssist.h"
#include "content/battle/BattleContent.h"
#include "content/battle/BattleData.h"
#include "core/Tutorial.h"
#include "dungeon/JstPos.h"

#include "platform/GameObject.h"
#include "platform/Prefabs.h"
#include "platform/Settings.h"

namespace {
constexpr Vector2 Left { -1, 0 }, Right { 1, 0 }, Up { 0, 1 }, Down { 0, -1 };

// The hero at the origin facing right, the skill manager that starts its attacks, and the
// joystick reader whose flags say whether a direction is held.
class AimAssistTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        InstallContent();
        Tutorial::isOverTutBattle = true;
        GameObject* stick = GameObject::Create("JoystickKnob");
        joystick = stick->AddComponent<JstPos>();
        hero = Prefabs::Instantiate(BattleContent::kPlayer, { 0, 0, 0 })->GetComponent<CombatUnit>();
        manager = GameObject::Create("SpellManager")->AddComponent<ActiveSpellManager>();
        // The facing is set after these ticks, so that nothing done while the objects start up can
        // change it.
        Tick(2);
        hero->SetDirection(Right);
    }
    void TearDown() override
    {
        // The settings outlive a single test, and one test switches aimAssist off. Restoring it
        // here also covers a test that stops early on a failed ASSERT.
        Settings::Current().aimAssist = true;
        EngineTest::TearDown();
    }
    CombatUnit* Enemy(Vector2 at)
    {
        return Prefabs::Instantiate(BattleContent::EnemyTemplates().front(), { at.x, at.y, 0 })
            ->GetComponent<CombatUnit>();
    }
    // Presses the basic attack as its button does, once its cooldown is over.
    void Attack()
    {
        // An earlier attack leaves the manager busy and its cooldowns running. Clearing both lets
        // one test attack several times without ticking in between.
        manager->isInAction = false;
        manager->specialTimer.fill(0);
        manager->StartAnim(0);
    }

    JstPos* joystick { nullptr };
    CombatUnit* hero { nullptr };
    ActiveSpellManager* manager { nullptr };
};

TEST_F(AimAssistTest, TheAttackTurnsTheHeroToTheNearestLivingEnemyInReach)
{
    // The last case places its enemy at reach + 1, so it stays out of reach if the battle data
    // changes. The ASSERT keeps the nearby enemies meaningful.
    const float reach = AimAssist::Reach(0, false);
    ASSERT_GT(reach, 1);
    const struct {
        const char* what;
        // The larger part of the offset decides the facing: (0.3, -1.1) gives Down. With two
        // enemies the distance comes first: 0.8 beats 1.3, hence Left.
        std::vector<Vector2> enemies;
        Vector2 facing;
    } cases[] = {
        { "right behind", { { -1, 0 } }, Left },
        { "below, a little to the side", { { 0.3f, -1.1f } }, Down },
        { "the nearer of two", { { 0, 1.3f }, { -0.8f, 0 } }, Left },
        { "out of reach: the facing stays", { { -(reach + 1), 0 } }, Right },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<CombatUnit*> made;
        for (Vector2 at : c.enemies)
            made.push_back(Enemy(at));
        Tick(1);
        // The previous case may have turned the hero, and the out-of-reach case is only proved by
        // starting from Right.
        hero->SetDirection(Right);
        Attack();
        EXPECT_EQ(hero->Direction, c.facing);
        for (CombatUnit* e : made)
            Destroy(e->gameObject());
        // Lets the destruction take effect, so these enemies are no targets in the next case.
        Tick(1);
    }
}

TEST_F(AimAssistTest, ADeadEnemyIsNoTarget)
{
    // The dead enemy is the nearer one, 0.9 against 1.2, so choosing by distance alone would give
    // Left.
    CombatUnit* dead = Enemy({ -0.9f, 0 });
    Enemy({ 0, 1.2f });
    Tick(1);
    dead->curHealth = 0;
    Attack();
    EXPECT_EQ(hero->Direction, Up);
}

TEST_F(AimAssistTest, WithADirectionHeldTheFacingIsThePlayers)
{
    Enemy({ -1, 0 });
    Tick(1);
    // The flag only says that a direction is held; it does not turn the hero itself, so the
    // expected facing is Right and not Up.
    joystick->directionUp = true;
    Attack();
    EXPECT_EQ(hero->Direction, Right) << "the player's facing stands while a direction is held";
    joystick->Clear();
    Settings::Current().aimAssist = false;
    Attack();
    EXPECT_EQ(hero->Direction, Right) << "the setting turns it off";
    Settings::Current().aimAssist = true;
    // The same enemy now draws the hero to the left, which proves that it was in reach during the
    // two attacks before.
    Attack();
    EXPECT_EQ(hero->Direction, Left);
}

TEST(AimAssist, ReachByAttack)
{
    const BattleData& data = BattleData::Main();
    // The box is centred at facingReach, so half its length is added to get its far edge.
    const float melee = data.facingReach + data.facingBox.y / 2;
    EXPECT_FLOAT_EQ(AimAssist::Reach(0, false), melee);
    EXPECT_GT(AimAssist::Reach(0, true), 3 * melee) << "an arrow flies further than a sword reaches";
    // A reach of 0 marks a skill that does not turn the hero.
    for (int skill : { 5, 6, 7, 10 })
        EXPECT_EQ(AimAssist::Reach(skill, false), 0) << "skill " << skill << " is not aimed";
    for (int skill : { 1, 2, 3, 4, 8, 9 })
        EXPECT_GT(AimAssist::Reach(skill, false), 1) << "skill " << skill;
    EXPECT_EQ(AimAssist::FacingTowards({ 0, 0 }, { 2, -1 }), Right);
    EXPECT_EQ(AimAssist::FacingTowards({ 0, 0 }, { -1, 2 }), Up);
    // The offset counts, not the target's position: (1, 0) minus (1, 1) is (0, -1), so Down.
    EXPECT_EQ(AimAssist::FacingTowards({ 1, 1 }, { 1, 0 }), Down);
}
}
