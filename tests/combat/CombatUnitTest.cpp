/*
 * Checks the combat rules of CombatUnit, from single static formulas up to fights stepped frame by
 * frame. The rule tests take a bare unit and call StartStats or TakeDamage directly, while the
 * scene tests build units with rigs and colliders and let Tick run them. The first ticks roll an
 * enemy's numbers and fill a player's health, so a value set earlier would be overwritten. Stage
 * level, boss data, arena flag and truce timer are statics shared by all units, so they must be
 * set before a unit reads them. The last group adds a canvas, a camera and a bar prefab for the
 * health bars.
 */
#include "CombatFixture.h"
#include "core/GameState.h"

#include "core/GameGPS.h"
#include "core/VT.h"
#include "progression/PanelSelectDiff.h"
#include "progression/Quests.h"

#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Time.h"

#include <cmath>

namespace {
class CombatUnitTest : public CombatFixture { };

TEST_F(CombatUnitTest, PreviewNumbersBeforeFormatting)
{
    struct Case {
        int lvl;
        float maxHealth, minHealth, maxDamage, minDamage;
    };
    // Level 1 is one growth step: 31 * 1.065 = 33.015 and 4 * 1.015 = 4.06. Level 7 falls in
    // another band, whose 32 and 6 grow seven times: 32 * 1.12^7 = 70.74 and 6 * 1.088^7 = 10.83.
    const Case cases[] = {
        { 0, 31, 24, 4, 1 },
        { 1, 33.015f, 25.56f, 4.06f, 1.015f },
        { 7, 70.74f, 55.27f, 10.83f, 5.41f },
    };
    for (const Case& c : cases) {
        const auto v = CombatUnit::PreviewNumbers(c.lvl);
        EXPECT_NEAR(v[0], c.maxHealth, 0.01f) << "level " << c.lvl;
        EXPECT_NEAR(v[1], c.minHealth, 0.01f) << "level " << c.lvl;
        EXPECT_NEAR(v[2], c.maxDamage, 0.01f) << "level " << c.lvl;
        EXPECT_NEAR(v[3], c.minDamage, 0.01f) << "level " << c.lvl;
    }
}

TEST_F(CombatUnitTest, PreviewTextFormatsTheFourNumbers)
{
    // The text takes the array from its end: damage is v[3] to v[2] and health v[1] to v[0], so
    // the lower bound comes first. The level 0 case is spelled out in full to pin the formatting
    // as well, since the first check would follow any change in StringTransformation.
    const auto v = CombatUnit::PreviewNumbers(1);
    EXPECT_EQ(CombatUnit::GetDamage(1),
        "Level: 1\nEnemies Damage: <color=#FF4E4E>" + VT::StringTransformation(v[3]) + "-"
            + VT::StringTransformation(v[2]) + "</color>\nEnemy health: <color=#FF4E4E>"
            + VT::StringTransformation(v[1]) + "-" + VT::StringTransformation(v[0]) + "</color>");
    EXPECT_EQ(CombatUnit::GetDamage(0),
        "Level: 0\nEnemies Damage: <color=#FF4E4E>1-4</color>\nEnemy health: <color=#FF4E4E>24-31</color>");
}

TEST_F(CombatUnitTest, FactorTableRowsAndQuotients)
{
    struct Case {
        int L;
        float hf, df;
    };
    // The rows come in pairs, the first and last level of a band, so an edge moved by one level
    // fails. Above 34 the factors stay put until a whole 1 is added: damage goes from 1.24 to 2.24
    // at 95, health from 1.268 to 2.268 at 180.
    const Case cases[] = { { 0, 1.065f, 1.015f }, { 6, 1.065f, 1.015f }, { 7, 1.12f, 1.088f },
        { 10, 1.12f, 1.088f }, { 11, 1.194f, 1.163f }, { 15, 1.194f, 1.163f }, { 16, 1.24f, 1.184f },
        { 24, 1.24f, 1.184f }, { 25, 1.25f, 1.21f }, { 28, 1.25f, 1.21f }, { 29, 1.264f, 1.228f },
        { 33, 1.264f, 1.228f }, { 34, 1.268f, 1.24f }, { 94, 1.268f, 1.24f }, { 95, 1.268f, 2.24f },
        { 179, 1.268f, 2.24f }, { 180, 2.268f, 2.24f } };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(CombatUnit::HealthFactor(c.L), c.hf) << "L " << c.L;
        EXPECT_FLOAT_EQ(CombatUnit::DamageFactor(c.L), c.df) << "L " << c.L;
    }
}

// Dividing the rolled value by the factor must give back a whole number, which holds only if
// growth was applied exactly once: 24 * 1.065 * 1.065 would come back as 25.56. The upper bounds
// are exclusive, so damage ends at 3 and health at 30, although the preview shows 4 and 31 as the
// starting maxima.
TEST_F(CombatUnitTest, LevelOneRollMultipliesOnce)
{
    GameState::lvlGeneral = 1;
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        Random::InitState(seed);
        CombatUnit* u = Bare(false);
        u->StartStats();
        const float d = u->damage / 1.015f, h = u->StartHealth / 1.065f;
        EXPECT_NEAR(d, std::round(d), 1e-4f);
        EXPECT_GE(std::round(d), 1);
        EXPECT_LE(std::round(d), 3);
        EXPECT_NEAR(h, std::round(h), 1e-4f);
        EXPECT_GE(std::round(h), 24);
        EXPECT_LE(std::round(h), 30);
        EXPECT_EQ(u->curHealth, u->StartHealth);
        EXPECT_EQ(u->maxDistance, 11);
        EXPECT_EQ(u->targetDistance, 0.5f);
        // Whether the unit is ranged is part of the roll, so both branches are checked as the
        // seeds bring them up.
        if (u->isRange) {
            EXPECT_EQ(u->CD, 1.25f);
            EXPECT_GE(u->idEffect, 0);
            EXPECT_LE(u->idEffect, 2);
        } else {
            EXPECT_EQ(u->CD, 1);
        }
    }
}

TEST_F(CombatUnitTest, BossScalingByLevel)
{
    GameState::idBoss = 1;
    GameState::valueBoss = 30;
    struct Case {
        int lvl;
        float health, damage;
    };
    // Levels 10 and 11 lie on either side of a band edge, where the boss multipliers rise from 3
    // and 4 to 5 and 6.
    for (const Case& c : { Case { 10, 3, 4 }, Case { 11, 5, 6 } }) {
        GameState::lvlGeneral = c.lvl;
        Random::InitState(77);
        CombatUnit* normal = Bare(false);
        normal->StartStats();
        // The same seed again gives the boss the same base roll as the normal enemy, so the ratio
        // of the two is the boss multiplier alone.
        Random::InitState(77);
        CombatUnit* boss = Bare(false);
        boss->isBoss = true;
        boss->StartStats();
        EXPECT_FLOAT_EQ(boss->StartHealth, normal->StartHealth * c.health) << "level " << c.lvl;
        EXPECT_FLOAT_EQ(boss->damage, normal->damage * c.damage) << "level " << c.lvl;
        EXPECT_EQ(boss->transform().localScale(), (Vector3 { 1.7f, 1.7f, 0 }));
        EXPECT_EQ(normal->transform().localScale(), (Vector3 { 1, 1, 1 }));
    }
    // Rolling a boss copies its kind and its resistance from the stage settings into the statics
    // that TakeDamage uses.
    EXPECT_EQ(CombatUnit::idSpellBoss, 1);
    EXPECT_EQ(CombatUnit::valueBoss, 30);
}

TEST_F(CombatUnitTest, ArmourShareByClass)
{
    GameState::lvlGeneral = 2;
    struct Case {
        bool player;
        ClassChar cls;
        float armor;
        float lostShare;
    };
    // With 100 armour at level 2, a hit of 100 costs 56 health. Only an Archer who is the player
    // does better and loses 52; an enemy Archer gets the common share. Without armour the full 100
    // is lost, whatever the side or class.
    const Case cases[] = {
        { true, Archer, 100, 0.52f },
        { true, Warrior, 100, 0.56f },
        { true, Mage, 100, 0.56f },
        { false, Archer, 100, 0.56f },
        { true, Archer, 0, 1 },
        { false, Warrior, 0, 1 },
    };
    for (const Case& c : cases) {
        CombatUnit* u = Bare(c.player);
        u->curClass = c.cls;
        u->armor = c.armor;
        u->StartHealth = u->curHealth = 1000;
        u->TakeDamage(100, 0);
        EXPECT_NEAR(1000 - u->curHealth, 100 * c.lostShare, 1e-3f)
            << "player " << c.player << " class " << c.cls;
    }
}

// Level and armour are both zero here, the corner where the armour share has nothing to scale
// with. The float comparison also fails on NaN, so a share that came out undefined could not slip
// through.
TEST_F(CombatUnitTest, ZeroArmourOnLevelZeroLosesTheWholeHit)
{
    GameState::lvlGeneral = 0;
    CombatUnit* u = Bare(false);
    u->StartHealth = u->curHealth = 50;
    u->TakeDamage(10, 0);
    EXPECT_FLOAT_EQ(u->curHealth, 40);
}

TEST_F(CombatUnitTest, DodgeFromAgility)
{
    // The first 100 agility give a tenth of a point each. After that the gain slows, the 80 points
    // from 100 to 180 adding only 2, and the chance is capped: 1000 and 5000 both give 27.
    const std::pair<float, float> cases[]
        = { { 0, 0 }, { 50, 5 }, { 100, 10 }, { 180, 12 }, { 1000, 27 }, { 5000, 27 } };
    for (auto [agility, dodge] : cases)
        EXPECT_FLOAT_EQ(CombatUnit::DodgeFromAgility(agility), dodge) << "agility " << agility;
}

// A chance of 10 means 9 misses in 100, one less than the number suggests. The tolerance of 90
// accepts 810 to 990 misses, which leaves out the 1000 that a plain ten percent would average, and
// the fixed seed makes the count repeatable.
TEST_F(CombatUnitTest, DodgeTenMissesNineInAHundred)
{
    CombatUnit* u = Bare(true);
    u->dodgeChance = 10;
    Random::InitState(5);
    int misses = 0;
    for (int i = 0; i < 10000; ++i) {
        // Restoring the health each round keeps the unit alive and lets an unchanged 100 mean a
        // miss.
        u->StartHealth = u->curHealth = 100;
        u->TakeDamage(1, 0);
        if (u->curHealth == 100)
            ++misses;
    }
    EXPECT_NEAR(misses, 900, 90);
}

TEST_F(CombatUnitTest, AMissStillStartsCombatTime)
{
    CombatUnit* u = Bare(true);
    // A chance above 100 makes the hit miss for certain, so the test needs no seed.
    u->dodgeChance = 101;
    u->curHealth = 30;
    u->TakeDamage(10, 0);
    EXPECT_EQ(u->curHealth, 30);
    EXPECT_EQ(u->timerCombat, 3);
}

TEST_F(CombatUnitTest, PoisonAuraSelfDamageIgnoresArmour)
{
    GameState::lvlGeneral = 1;
    CombatUnit* u = Bare(true);
    u->curClass = Warrior;
    u->armor = 1000;
    u->StartHealth = u->curHealth = 100;
    // Skill id 5 goes past armour, so all 12 points are lost even with 1000 armour. The same hit
    // with id 4 is reduced by it and must cost less than a fifth, under 2.4 health.
    u->TakeDamage(12, 5);
    EXPECT_FLOAT_EQ(u->curHealth, 88);
    u->TakeDamage(12, 4);
    EXPECT_GT(u->curHealth, 88 - 12 * 0.2f);
}

TEST_F(CombatUnitTest, BossResistsTwoSkillsOfItsKind)
{
    GameState::lvlGeneral = 1;
    CombatUnit::valueBoss = 30;
    // The index is the boss kind and the entries are the skill ids it resists. With a resistance
    // of 30, a hit of 100 by one of those costs 70 health. Every other id, and any hit on a normal
    // enemy, costs the full 100.
    const std::vector<int> resisted[3] = { { 2, 4 }, { 1, 8 }, { 5, 9 } };
    for (int kind = 0; kind < 3; ++kind) {
        CombatUnit::idSpellBoss = kind;
        for (int id = 0; id <= 10; ++id) {
            for (bool boss : { true, false }) {
                // A new unit for each combination keeps earlier hits out of the sum. StartStats is
                // not called, because rolling a boss would replace the kind and resistance set
                // above.
                CombatUnit* u = Bare(false);
                u->isBoss = boss;
                u->StartHealth = u->curHealth = 1000;
                u->TakeDamage(100, id);
                const bool resists = boss
                    && std::find(resisted[kind].begin(), resisted[kind].end(), id) != resisted[kind].end();
                EXPECT_NEAR(1000 - u->curHealth, resists ? 70 : 100, 1e-3f)
                    << "kind " << kind << " skill " << id << " boss " << boss;
            }
        }
    }
}

// Health must stay at exactly zero and not go negative, for the player as well as for enemies.
TEST_F(CombatUnitTest, DeadUnitsTakeNoDamage)
{
    for (bool player : { true, false }) {
        CombatUnit* u = Bare(player);
        u->curHealth = 0;
        u->TakeDamage(10, 0);
        EXPECT_EQ(u->curHealth, 0);
    }
}

// The truce timer is one static for all units, so a single hit on one enemy ends it for the whole
// stage.
TEST_F(CombatUnitTest, StrikingAnEnemyEndsTheTruce)
{
    CombatUnit::notBattleTimer = 2;
    CombatUnit* u = Bare(false);
    u->TakeDamage(1, 0);
    EXPECT_EQ(CombatUnit::notBattleTimer, 0);
}

TEST_F(CombatUnitTest, BleedTicksAtOnceThenEachSecond)
{
    struct Case {
        bool boss;
        float tick;
    };
    for (const Case& c : { Case { false, 5 }, Case { true, 2.5f } }) {
        // The boss takes its resistance from the stage panel when it rolls.
        GameState::idBoss = 1;
        GameState::valueBoss = 50;
        GameState::lvlGeneral = 0;
        CombatUnit* u = MakeEnemy({ 100, 100, 0 });
        // The boss flag has to be set before the first tick, because the roll in that tick reads
        // it. The health goes in afterwards, since the roll would replace it.
        u->isBoss = c.boss;
        Tick(1);
        u->StartHealth = u->curHealth = 1000;
        u->bleedTimer = 5;
        // The second counter starts full, so the first loss comes on the very next frame. A boss
        // with a resistance of 50 loses 2.5 of the 5.
        u->bleedSecTimer = 1;
        u->bleedDamage = 5;
        Tick(1);
        EXPECT_FLOAT_EQ(u->curHealth, 1000 - c.tick);
        // Fifty more frames stay inside the first second and the next twenty pass its end, which
        // places the second loss between them.
        Tick(50);
        EXPECT_FLOAT_EQ(u->curHealth, 1000 - c.tick);
        Tick(20);
        EXPECT_FLOAT_EQ(u->curHealth, 1000 - 2 * c.tick);
        Tick(60 * 6);
        const float ticks = (1000 - u->curHealth) / c.tick;
        // Five seconds of bleeding end right on a tick, so summed frame times may or may not let
        // the sixth one in. Both counts are accepted.
        EXPECT_TRUE(ticks == 5 || ticks == 6) << ticks;
        EXPECT_FALSE(u->inBleed);
        Destroy(u->gameObject());
        Tick(1);
    }
}

TEST_F(CombatUnitTest, OutOfCombatHealing)
{
    struct Case {
        ClassChar cls;
        bool arena;
        float heal;
    };
    for (const Case& c :
        { Case { Warrior, false, 10 }, Case { Archer, false, 16 }, Case { Warrior, true, 0 } }) {
        GameState::arena = c.arena;
        CombatUnit* p = MakePlayer(c.cls);
        Tick(2);
        // Health is lowered only after the first ticks, because they fill it to the maximum.
        p->curHealth = 100;
        TickUntil([] { return Time::time() > 0; }, 1);
        const float start = Time::time();
        // Checking at 2.9 and 3.2 seconds brackets the heal at 3 seconds without tying the test to
        // an exact frame. In the arena nothing is healed at all.
        TickUntil([&] { return Time::time() - start >= 2.9f; }, 4);
        EXPECT_FLOAT_EQ(p->curHealth, 100) << "no heal before 3 s";
        TickUntil([&] { return Time::time() - start >= 3.2f; }, 4);
        EXPECT_FLOAT_EQ(p->curHealth, 100 + c.heal) << "class " << c.cls << " arena " << c.arena;
        Destroy(p->gameObject());
        Tick(1);
    }
}

TEST_F(CombatUnitTest, HealingWaitsForThreeSecondsOutOfCombat)
{
    CombatUnit* p = MakePlayer(Warrior);
    Tick(2);
    p->curHealth = 100;
    Tick(120);
    // The wait is already well advanced when combat time starts again. The frames before and after
    // add up to more than three seconds, so a heal would show if the timer did not hold it back.
    p->timerCombat = 3;
    Tick(170);
    EXPECT_FLOAT_EQ(p->curHealth, 100);
}

TEST_F(CombatUnitTest, ChaseLimitsAreInclusive)
{
    // The limits are targetDistance, 0.5, and maxDistance, 11, and both ends still chase. Player
    // and enemy share the same y, so the distance is exactly the x value and can be compared
    // without a tolerance.
    const std::pair<float, bool> cases[]
        = { { 0.5f, true }, { 11, true }, { 0.49f, false }, { 11.01f, false } };
    MakeControls();
    MakePlayer(Warrior, { 0, 50, 0 });
    for (auto [d, chases] : cases) {
        CombatUnit* e = MakeEnemy({ d, 50, 0 });
        Tick(1, Step);
        EXPECT_EQ(e->distXY, d);
        EXPECT_EQ(e->needFindPlayer, chases) << "distance " << d;
        Destroy(e->gameObject());
        Tick(1, Step);
    }
}

TEST_F(CombatUnitTest, ChasingEnemyRunsAndReturnsHome)
{
    MakeControls();
    CombatUnit* p = MakePlayer(Warrior, { 0, 0, 0 });
    CombatUnit* e = MakeEnemy({ 6, 0, 0 });
    Tick(1, Step);
    const float before = e->transform().position().x;
    Tick(10, Step);
    EXPECT_LT(e->transform().position().x, before);
    EXPECT_EQ(e->Direction, (Vector2 { -1, 0 }));
    EXPECT_EQ(e->AnimationManager->state(), RigState::Run);
    // At 46 units the player is far beyond the chase limit of 11, so the enemy gives up and walks
    // back to where it was placed. It then stands idle, still facing right, the way it walked
    // home.
    p->transform().SetPosition(Vector3 { -40, 0, 0 });
    Tick(300, Step);
    EXPECT_NEAR(e->transform().position().x, 6, 1e-4f);
    EXPECT_EQ(e->AnimationManager->state(), RigState::Idle);
    EXPECT_EQ(e->Direction, (Vector2 { 1, 0 }));
}

TEST_F(CombatUnitTest, HealthBelowOneDiesAndIsCountedOnce)
{
    MakeControls();
    MakePlayer(Warrior, { 40, 0, 0 });
    GameState::arena = true;
    CombatUnit* e = MakeEnemy({ 0, 0, 0 });
    CombatUnit* spawn = MakeEnemy({ 0, 20, 0 });
    // A spawned enemy stays out of Chars, yet its death still counts as a kill. The progress
    // therefore reaches 2 at the end while the list stays empty.
    spawn->isSpawn = true;
    Tick(1);
    ASSERT_EQ(controls->Chars.size(), 1u);
    EXPECT_EQ(controls->Chars[0], e);
    // Anything below 1 is treated as dead and set to 0, so a unit cannot live on with a health
    // that rounds to nothing.
    e->curHealth = 0.7f;
    Tick(1);
    EXPECT_EQ(e->curHealth, 0);
    EXPECT_EQ(e->AnimationManager->state(), RigState::Death);
    // The reference turns empty once the unit is destroyed. A raw pointer would be left dangling
    // after the ticks below.
    Ref<CombatUnit> ref(e);
    Tick(60);
    EXPECT_FALSE(ref);
    EXPECT_TRUE(controls->Chars.empty());
    EXPECT_EQ(Quests::curProgress[Quests::Kills], 1);
    EXPECT_EQ(GameGPS::GetInt("DeathCountMobs"), 1);
    spawn->curHealth = 0;
    Tick(60);
    EXPECT_EQ(Quests::curProgress[Quests::Kills], 2);
    EXPECT_TRUE(controls->Chars.empty());
}

TEST_F(CombatUnitTest, TruceHoldsTheFirstAttackUntilThePlayerStrikes)
{
    MakeControls();
    MakeManager();
    CombatUnit* p = MakePlayer(Warrior, { 0, 0, 0 });
    CombatUnit::notBattleTimer = 2;
    CombatUnit* e = MakeEnemy({ 0.8f, 0, 0 });
    Tick(2, Step);
    // Damage is set after the first ticks, because the enemy's own roll would replace it.
    e->damage = 5;
    // Fifty-two steps of 0.02 are 1.04 seconds, about half the truce. The enemy already touches
    // the player but must not even begin a strike.
    Tick(50, Step);
    ASSERT_TRUE(e->Enemy);
    EXPECT_EQ(p->curHealth, 200);
    EXPECT_TRUE(e->AnimationManager->currentAction().empty());
    // The player's hit sets the truce timer to zero, so the enemy may attack within the next 0.6
    // seconds.
    e->TakeDamage(1, 0);
    Tick(30, Step);
    EXPECT_LT(p->curHealth, 200);
}

TEST_F(CombatUnitTest, TruceRunsOutAfterTwoSeconds)
{
    MakeControls();
    MakeManager();
    CombatUnit* p = MakePlayer(Warrior, { 0, 0, 0 });
    CombatUnit::notBattleTimer = 2;
    CombatUnit* e = MakeEnemy({ 0.8f, 0, 0 });
    Tick(2, Step);
    e->damage = 5;
    // Together with the first two steps this is 1.94 seconds, just inside the truce. The forty
    // steps after it reach 2.74, enough for the truce to end and a hit to land.
    Tick(95, Step);
    EXPECT_EQ(p->curHealth, 200);
    Tick(40, Step);
    EXPECT_LT(p->curHealth, 200);
}

TEST_F(CombatUnitTest, ArenaHealthCarry)
{
    struct Case {
        bool arena;
        bool afterResp;
        float stored;
        float expected;
    };
    // In the arena a player starts with the stored health plus 33 percent of the maximum: 50 + 66
    // = 116. It is capped, so 180 + 66 gives 200 and not 246. A stored 0, a respawn, or play
    // outside the arena gives full health.
    const Case cases[] = {
        { false, false, 50, 200 },
        { true, false, 0, 200 },
        { true, false, 50, 50 + 200 * 0.33f },
        { true, false, 180, 200 },
        { true, true, 50, 200 },
    };
    for (const Case& c : cases) {
        GameState::arena = c.arena;
        CombatUnit::afterResp = c.afterResp;
        GameGPS::SetFloat("curHealthArena", c.stored);
        CombatUnit* p = MakePlayer(Warrior);
        // The 7 matches none of the expected values, so it shows that the start really replaced
        // the health.
        p->curHealth = 7;
        Tick(3);
        EXPECT_NEAR(p->curHealth, c.expected, 1e-3f) << "arena " << c.arena << " stored " << c.stored;
        EXPECT_FALSE(CombatUnit::afterResp);
        Destroy(p->gameObject());
        Tick(1);
    }
}

// With a maximum of 100 the current health is left alone, even over several frames. Only when the
// maximum moves to 130 is it filled, and then to the new value.
TEST_F(CombatUnitTest, HealthWaitsForTheEquipmentHealth)
{
    CombatUnit* p = MakePlayer(Warrior);
    p->StartHealth = 100;
    p->curHealth = 7;
    Tick(5);
    EXPECT_EQ(p->curHealth, 7);
    p->StartHealth = 130;
    Tick(2);
    EXPECT_EQ(p->curHealth, 130);
}

TEST_F(CombatUnitTest, FacingViewsAndBoxes)
{
    CombatUnit* p = MakePlayer(Warrior);
    Tick(1);
    struct Case {
        Vector2 dir;
        int view;
        const char* box;
    };
    // The view number is also the index into spellPoint. Exactly one of the four boxes may be
    // enabled at a time, because the enabled box decides which contacts count.
    const Case cases[] = { { { 0, -1 }, 0, "Front" }, { { 0, 1 }, 1, "Back" }, { { -1, 0 }, 2, "Left" },
        { { 1, 0 }, 3, "Right" } };
    for (const Case& c : cases) {
        p->SetDirection(c.dir);
        Tick(1);
        EXPECT_EQ(p->AnimationManager->shownView(), c.view);
        EXPECT_EQ(p->curSpellPoint, p->spellPoint[static_cast<size_t>(c.view)]);
        for (const char* n : { "Front", "Back", "Left", "Right" })
            EXPECT_EQ(p->gameObject()->FindChild(n)->GetComponent<BoxCollider2D>()->enabled(),
                std::string(n) == c.box)
                << n;
    }
    // A diagonal is refused with a log entry and the last facing stays. An empty direction is
    // different: it is accepted and shows no view at all.
    p->SetDirection({ 1, 1 });
    EXPECT_EQ(p->Direction, (Vector2 { 1, 0 }));
    EXPECT_TRUE(Log::Contains("CombatUnit: facing"));
    p->SetDirection({});
    EXPECT_EQ(p->AnimationManager->shownView(), -1);
}

TEST_F(CombatUnitTest, EquipmentNeedsExactlyOneSprite)
{
    CombatUnit* p = MakePlayer(Warrior);
    CharacterRig* rig = p->AnimationManager;
    // The name Gold is listed twice on purpose. Two matches leave the slot empty and log the
    // count, rather than picking one of them.
    rig->spriteCollections[CharacterRig::ArmorFamily]
        = { "Knight.Armor.Iron", "Knight.Armor.Gold", "Knight.Armor.Gold" };
    rig->spriteCollections[CharacterRig::Melee2HFamily] = { "Axe" };
    // Helmets are looked up among the armour sprites, so the helmet name must lead to the entry
    // Knight.Armor.Iron.
    p->EquipHelmet("Knight.Helmet.Iron");
    EXPECT_EQ(rig->SlotSprite(CharacterRig::HelmetSlot), "Knight.Armor.Iron");
    p->EquipArmor("Knight.Armor.Gold");
    EXPECT_EQ(rig->SlotSprite(CharacterRig::ArmorSlot), "");
    EXPECT_TRUE(Log::Contains("CombatUnit: 2 sprite entries match"));
    p->EquipMeleeWeapon2H("Axe");
    EXPECT_EQ(rig->SlotSprite(CharacterRig::MeleeWeapon2HSlot), "Axe");
    EXPECT_TRUE(rig->IsTwoHanded());
}

TEST_F(CombatUnitTest, ContactsFollowTheActiveFacingBox)
{
    MakeControls();
    CombatUnit* p = MakePlayer(Warrior, { 0, 0, 0 });
    CombatUnit* right = MakeEnemy({ 1, 0, 0 });
    CombatUnit* left = MakeEnemy({ -1, 0, 0 });
    // A long truce keeps the two enemies from striking while only the contacts are tested.
    CombatUnit::notBattleTimer = 100;
    // The stage controller faces the player down when it starts.
    Tick(1, Step);
    p->SetDirection({ 1, 0 });
    Tick(3, Step);
    ASSERT_EQ(p->Enemies.size(), 1u);
    EXPECT_EQ(p->Enemies[0], right);
    p->SetDirection({ -1, 0 });
    Tick(3, Step);
    ASSERT_EQ(p->Enemies.size(), 1u);
    EXPECT_EQ(p->Enemies[0], left);
    // A destroyed enemy must leave the contact list by itself, or the player would keep a pointer
    // to a unit that is gone.
    Destroy(left->gameObject());
    Tick(2, Step);
    EXPECT_TRUE(p->Enemies.empty());
}

TEST_F(CombatUnitTest, TutorialRemovesNearbyEnemies)
{
    Tutorial::isOverTutBattle = false;
    MakeControls();
    MakePlayer(Warrior, { 0, 0, 0 });
    // The removal radius lies between these two: 13 is inside it, while (14, 1) is about 14.04
    // away and stays.
    Ref<CombatUnit> near(MakeEnemy({ 13, 0, 0 }));
    Ref<CombatUnit> far(MakeEnemy({ 14, 1, 0 }));
    Tick(30);
    EXPECT_FALSE(near);
    EXPECT_TRUE(far);
}
}

#include "dungeon/CameraFollow2D.h"

#include "platform/Rendering.h"
#include "platform/UI.h"

namespace {
// Adds what a health bar needs to the battle: a bar prefab with the child names the unit's bar is
// read by, a canvas called CanvasHits as its parent, and a camera tagged MainCamera.
class HealthBarTest : public CombatFixture {
protected:
    void SetUp() override
    {
        CombatFixture::SetUp();
        Prefabs::Register("Test/Bar", [](GameObject& root) {
            root.AddComponent<RectTransform>();
            root.AddComponent<Image>()->type = Image::Type::Filled;
            for (const char* n : { "NormalBar", "BossIcon", "IconMob" })
                GameObject::Create(n, &root)->AddComponent<Image>();
            GameObject::Create("HPText", &root)->AddComponent<Text>();
        });
        GameObject* canvas = GameObject::Create("CanvasHits");
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<RectTransform>()->Stretch();
        GameObject* cam = GameObject::Create("Main Camera");
        cam->tag = "MainCamera";
        cam->transform().SetPosition(Vector3 { 0, 0, -10 });
        cam->AddComponent<Camera>();
    }
    // Gives a unit the bar prefab before its first tick; the live copy then appears in newHpBar.
    // The unit's own transform serves as headPoint, so no extra child is needed.
    CombatUnit* WithBar(CombatUnit* u)
    {
        u->HPBar = PrefabRef { "Test/Bar" };
        u->headPoint = &u->transform();
        return u;
    }
    // Returns a marker when there is no text, so a missing bar fails the comparison instead of
    // crashing on a null pointer.
    static std::string TextOf(CombatUnit* u) { return u->HPText ? u->HPText->text : "<none>"; }
};

TEST_F(HealthBarTest, NormalAndMapViews)
{
    MakeControls();
    CombatUnit* p = WithBar(MakePlayer(Warrior, { 0, 0, 0 }));
    // Both enemies stand 30 away, outside the chase range, so they do not move or fight during the
    // test.
    CombatUnit* e = WithBar(MakeEnemy({ 30, 0, 0 }));
    CombatUnit* boss = WithBar(MakeEnemy({ -30, 0, 0 }));
    boss->isBoss = true;
    Tick(2, Step);
    p->curHealth = 150;
    Tick(1, Step);
    ASSERT_NE(p->newHpBar, nullptr);
    EXPECT_EQ(p->newHpBar->transform().parent(), GameObject::Find("CanvasHits"));
    EXPECT_EQ(TextOf(p), "150/200");
    EXPECT_FLOAT_EQ(p->newHpBar->GetComponent<Image>()->fillAmount, 0.75f);
    EXPECT_TRUE(boss->bossIcon->activeSelf());
    EXPECT_FALSE(e->bossIcon->activeSelf());
    EXPECT_FALSE(e->mobIcon->activeSelf());

    // In the map view the bar gives way to a label or an icon. The bar's own image is made
    // transparent while its object stays active, because the icons are its children and would
    // vanish with it.
    CameraFollow2D::isLargeSize = true;
    Tick(1, Step);
    EXPECT_EQ(TextOf(p), "Player");
    EXPECT_EQ(TextOf(e), "");
    EXPECT_TRUE(e->mobIcon->activeSelf());
    EXPECT_FALSE(boss->mobIcon->activeSelf());
    EXPECT_TRUE(boss->bossIcon->activeSelf());
    EXPECT_FALSE(e->NormalBar->activeSelf());
    EXPECT_EQ(e->newHpBar->GetComponent<Image>()->color.a, 0);
    CameraFollow2D::isLargeSize = false;
    Tick(1, Step);
    EXPECT_TRUE(e->NormalBar->activeSelf());
    EXPECT_EQ(e->newHpBar->GetComponent<Image>()->color.a, 1);
}

TEST_F(HealthBarTest, DeadUnitShowsZeroAndLosesItsBar)
{
    MakeControls();
    MakePlayer(Warrior, { 0, 0, 0 });
    GameState::arena = true;
    CombatUnit* e = WithBar(MakeEnemy({ 30, 0, 0 }));
    Tick(1, Step);
    // Both values are set after the roll, and the bar must show the death on the next step, before
    // the unit and its bar are removed.
    e->StartHealth = 40;
    e->curHealth = 0;
    Tick(1, Step);
    EXPECT_EQ(TextOf(e), "0/40");
    EXPECT_EQ(e->newHpBar->GetComponent<Image>()->fillAmount, 0);
    Ref<GameObject> bar(e->newHpBar);
    Tick(60, Step);
    EXPECT_FALSE(bar);
}
}
