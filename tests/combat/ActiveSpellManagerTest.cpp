/*
 * Checks how skills get their power, unlock, load from the profile, cast and wear off. The tests
 * reach a cast by two routes: StartAnim presses a button and Tick carries the animation on to its
 * hit, while UseSpell applies the hit at once, with no press and no wait. Much of the state is
 * static (statistics, skill slots, the open-cast flag), so tests write it directly and read
 * results from the units, the manager or the objects a cast leaves in the world. Durations are
 * counted in ticks, 60 to the second.
 */
#include "CombatFixture.h"
#include "core/GameState.h"

#include "combat/ArrowScript.h"
#include "combat/AttackButtons.h"
#include "combat/PassiveSpell.h"
#include "combat/SpellHelper.h"
#include "core/GameGPS.h"

#include "platform/World.h"

namespace {
// Battle returns the player after one tick, so the components have started before a test touches
// them. Tests that only use static values skip it.
class ActiveSpellManagerTest : public CombatFixture {
protected:
    // The stage controller, the manager and a player of the class, started.
    CombatUnit* Battle(ClassChar cls)
    {
        // The controls must exist before the player, because MakePlayer links the new unit to them
        // only when they are there.
        MakeControls();
        MakeManager();
        CombatUnit* p = MakePlayer(cls);
        // The fixture's SetUp puts this static back to 0 for the next test.
        CombatUnit::notBattleTimer = 100;
        Tick(1);
        return p;
    }
};

TEST_F(ActiveSpellManagerTest, PowersWithNoEquipment)
{
    // Skill 10 is a share of skill 0: 5 * 0.35 = 1.75. The other entries are the bases that the
    // statistics add to.
    const float expected[11] = { 5, 18, 14, 2, 5, 5, 5, 5, 5, 15, 1.75f };
    const auto powers = ActiveSpellManager::Powers();
    for (size_t i = 0; i < 11; ++i)
        EXPECT_FLOAT_EQ(powers[i], expected[i]) << "skill " << i;
}

TEST_F(ActiveSpellManagerTest, PowersFollowTheStatistics)
{
    // Damage 21.5 and agility 18.5 together add a whole 20 to skill 1's base of 18, which makes
    // 38.
    ActiveSpellManager::mainDamage = 21.5f;
    ActiveSpellManager::mainAgility = 18.5f;
    EXPECT_FLOAT_EQ(ActiveSpellManager::Powers()[1], 18 + 10 + 10);
    // The multiplier covers the base as well as the statistic: (5 + 21.5) * 1.5 = 39.75 for skill
    // 0, and 0.35 of that for skill 10.
    ActiveSpellManager::xDamageFromSpell = 1.5f;
    EXPECT_FLOAT_EQ(ActiveSpellManager::Powers()[0], (5 + 21.5f) * 1.5f);
    EXPECT_FLOAT_EQ(ActiveSpellManager::Powers()[10], (5 + 21.5f) * 1.5f * 0.35f);
}

TEST_F(ActiveSpellManagerTest, UnlockSchedule)
{
    struct Case {
        int lvlMax;
        std::vector<int> open;
    };
    // Each list holds skill ids by position, with 0 for a place that is still shut. Ids do not
    // follow the positions: level 4 puts skill 3 ahead of skill 2, and level 5 adds skill 6 next.
    const Case cases[] = {
        { 1, { 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
        { 4, { 0, 1, 3, 2, 0, 0, 0, 0, 0, 0, 0 } },
        { 5, { 0, 1, 3, 2, 6, 0, 0, 0, 0, 0, 0 } },
        { 27, { 0, 1, 3, 2, 6, 4, 5, 7, 8, 9, 10 } },
    };
    for (const Case& c : cases) {
        // The array is static, so it goes back to the starting state for each row; otherwise a row
        // would build on the unlocks of the one before.
        ActiveSpellManager::skillOpen = { 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
        GameState::lvlMax = c.lvlMax;
        ActiveSpellManager::OpenSpell();
        EXPECT_EQ(
            std::vector<int>(ActiveSpellManager::skillOpen.begin(), ActiveSpellManager::skillOpen.end()),
            c.open)
            << "lvlMax " << c.lvlMax;
    }
}

TEST_F(ActiveSpellManagerTest, ProfileKeysLoadWhenCreated)
{
    // The keys have to be written before the manager is made, since creation is when they are
    // read. Keys that are not set leave the defaults: level 1 for a skill, and skill 1 in the
    // first slot.
    GameGPS::SetInt("lvlSpell3", 4);
    GameGPS::SetInt("skillId2", 8);
    MakeManager();
    EXPECT_EQ(ActiveSpellManager::lvlSpell[3], 4);
    EXPECT_EQ(ActiveSpellManager::lvlSpell[0], 1);
    EXPECT_EQ(ActiveSpellManager::skillId, (std::array<int, 5> { 0, 1, 8, 0, 0 }));
}

TEST_F(ActiveSpellManagerTest, EndOfFrameSetsHealthAndCooldowns)
{
    CombatUnit* p = Battle(Warrior);
    // A defence of 3 brings 30 health and the passive brings 25, on top of the base 100 and the
    // 100 that MakeManager gives as equipment: 255 in all.
    ActiveSpellManager::mainDef = 3;
    PassiveSpell::powerSpell[0] = 25;
    // A value written from outside lasts only until the next frame, which sets the cooldown again.
    ActiveSpellManager::specialCD[4] = 99;
    Tick(1);
    EXPECT_FLOAT_EQ(p->StartHealth, 100 + 100 + 30 + 25);
    EXPECT_EQ(ActiveSpellManager::specialCD[4], 10);
}

TEST_F(ActiveSpellManagerTest, DescriptionsUseThePowerAndTwoDecimals)
{
    CombatUnit* p = Battle(Archer);
    // The texts are built for the class the player has at the time of the call, so the test calls
    // again after changing the class.
    manager->GetInfoSkill();
    EXPECT_EQ(ActiveSpellManager::nameSkill[0], "Shot");
    EXPECT_EQ(ActiveSpellManager::descrSkill[0],
        "Basic attack that deals <color=green>5</color> damage to the enemy \nCooldown: "
        "<color=#4CDFFF>0.60</color> sec.");
    EXPECT_NE(ActiveSpellManager::descrSkill[1].find("Releases an arrow"), std::string::npos);
    p->curClass = Warrior;
    manager->GetInfoSkill();
    EXPECT_EQ(ActiveSpellManager::nameSkill[0], "Slash");
    EXPECT_EQ(ActiveSpellManager::descrSkill[7],
        "Increases Armor for <color=green> 2</color> times \nCooldown: <color=#4CDFFF>20.00</color> sec.");
}

TEST_F(ActiveSpellManagerTest, WarriorBasicAttackHitsOneContactExplosionAll)
{
    CombatUnit* p = Battle(Warrior);
    std::vector<CombatUnit*> enemies;
    for (int i = 0; i < 3; ++i) {
        CombatUnit* e = Bare(false);
        e->StartHealth = e->curHealth = 100;
        // Contacts are put in the list by hand; bare units have no colliders that could put them
        // there.
        p->Enemies.push_back(e);
        enemies.push_back(e);
    }
    // The id is set in spellIdChar as well as passed, because a direct UseSpell has no button
    // press before it.
    ActiveSpellManager::spellIdChar = 0;
    manager->UseSpell(0);
    EXPECT_FLOAT_EQ(enemies[0]->curHealth, 95);
    EXPECT_FLOAT_EQ(enemies[1]->curHealth, 100);
    EXPECT_FLOAT_EQ(enemies[2]->curHealth, 100);
    ActiveSpellManager::spellIdChar = 1;
    manager->UseSpell(1);
    // The explosion comes on top of the first hit: 100 - 5 - 18 = 77 for the first enemy and 82
    // for the two others.
    EXPECT_FLOAT_EQ(enemies[0]->curHealth, 95 - 18);
    EXPECT_FLOAT_EQ(enemies[1]->curHealth, 100 - 18);
    EXPECT_FLOAT_EQ(enemies[2]->curHealth, 100 - 18);
    EXPECT_EQ(ActiveSpellManager::damageType, "Phys");
    EXPECT_FALSE(ActiveSpellManager::isInAction);
}

TEST_F(ActiveSpellManagerTest, ContactsThatAreGoneAreSkipped)
{
    CombatUnit* p = Battle(Warrior);
    CombatUnit* gone = Bare(false);
    CombatUnit* here = Bare(false);
    p->Enemies = { gone, here };
    // The destroyed unit stays first in the list after the tick. The basic attack hits a single
    // contact, so the dead entry must not use up that hit.
    Destroy(gone->gameObject());
    Tick(1);
    // Health is written after the tick, so nothing the unit does in its first frame can change the
    // expected 95.
    here->StartHealth = here->curHealth = 100;
    ActiveSpellManager::spellIdChar = 0;
    manager->UseSpell(0);
    EXPECT_FLOAT_EQ(here->curHealth, 95);
}

TEST_F(ActiveSpellManagerTest, ButtonPressStartsTheCastOnce)
{
    CombatUnit* p = Battle(Warrior);
    CombatUnit* e = Bare(false);
    Tick(1);
    e->StartHealth = e->curHealth = 100;
    p->Enemies = { e };
    // The press opens the cast and starts the 0.6 second cooldown straight away; the damage comes
    // later, at the animation's hit, which falls within the next 15 ticks.
    manager->StartAnim(0);
    EXPECT_TRUE(ActiveSpellManager::isInAction);
    EXPECT_EQ(p->AnimationManager->currentAction(), CharacterRig::Slash1H);
    EXPECT_FLOAT_EQ(manager->specialTimer[0], 0.6f);
    // A second press while the first is open changes nothing.
    manager->StartAnim(1);
    EXPECT_EQ(manager->idButton, 0);
    Tick(15);
    EXPECT_FLOAT_EQ(e->curHealth, 95);
    EXPECT_FALSE(ActiveSpellManager::isInAction);
    // Cooling down: the press only notes the button.
    manager->StartAnim(0);
    EXPECT_FALSE(ActiveSpellManager::isInAction);
    // With the 15 ticks before, 45 have passed, or 0.75 seconds, which is more than the 0.6 second
    // cooldown.
    Tick(30);
    manager->StartAnim(0);
    EXPECT_TRUE(ActiveSpellManager::isInAction);
}

TEST_F(ActiveSpellManagerTest, CastAnimationsByClass)
{
    struct Case {
        ClassChar cls;
        int skill;
        bool twoHanded;
        const char* action;
    };
    // Weapon grip matters for the warrior's basic attack, while the archer's skills 3 and 4 show
    // that one class can use different actions.
    const Case cases[] = {
        { Warrior, 0, false, CharacterRig::Slash1H },
        { Warrior, 0, true, CharacterRig::Slash2H },
        { Archer, 0, false, CharacterRig::ShotBow },
        { Warrior, 2, false, CharacterRig::Jab },
        { Warrior, 8, false, CharacterRig::Stab },
        { Archer, 3, false, CharacterRig::ShotBow },
        { Archer, 4, false, CharacterRig::Jab },
    };
    CombatUnit* p = Battle(Warrior);
    for (const Case& c : cases) {
        p->curClass = c.cls;
        p->AnimationManager->weaponType
            = c.twoHanded ? CharacterRig::WeaponType::Melee2H : CharacterRig::WeaponType::Melee1H;
        // The skill goes into slot 1, and the timers and the open-cast flag are cleared, so that
        // neither a cooldown nor an unfinished cast from the previous row can block the press.
        ActiveSpellManager::skillId[1] = c.skill;
        manager->specialTimer = {};
        ActiveSpellManager::isInAction = false;
        manager->StartAnim(c.skill == 0 ? 0 : 1);
        EXPECT_EQ(p->AnimationManager->currentAction(), c.action)
            << "class " << c.cls << " skill " << c.skill;
        // fillButton has no entry for the basic attack, so button 1 is at index 0.
        if (c.skill != 0) {
            EXPECT_FLOAT_EQ(
                AttackButtons::fillButton[0], ActiveSpellManager::specialCD[static_cast<size_t>(c.skill)]);
        }
        // Lets the cast run out before the next row changes class and weapon under it.
        Tick(40);
    }
}

TEST_F(ActiveSpellManagerTest, SprintAddsThreeAndTakesThreeBack)
{
    Battle(Warrior);
    controls->MovementSpeed = 5;
    // Sprint leaves no cast open after the press, so the player can attack while it lasts.
    ActiveSpellManager::skillId[1] = 6;
    manager->StartAnim(1);
    EXPECT_EQ(controls->MovementSpeed, 8);
    EXPECT_FALSE(ActiveSpellManager::isInAction);
    // Four seconds in, the bonus still holds; 70 more ticks make 310, just past five seconds.
    Tick(60 * 4);
    EXPECT_EQ(controls->MovementSpeed, 8);
    Tick(70);
    EXPECT_EQ(controls->MovementSpeed, 5);
    // The speed is lowered by 3, not set back to a saved value, so a second removal would give 2.
    Tick(60);
    EXPECT_EQ(controls->MovementSpeed, 5);
}

TEST_F(ActiveSpellManagerTest, TemporaryProtectionDoublesTheArmourBase)
{
    CombatUnit* p = Battle(Archer);
    // Armour is 0.9 of the defence here, so this defence of about 44.4 gives exactly 40.
    ActiveSpellManager::mainDef = 40 / 0.9f;
    Tick(1);
    ASSERT_NEAR(p->armor, 40, 1e-3f);
    ActiveSpellManager::spellIdChar = 7;
    manager->UseSpell(7);
    // The bonus is the armour at the moment of the cast. It is added to the defence before the 0.9
    // factor, so the result is (44.4 + 40) * 0.9 = 76 and not 80.
    EXPECT_NEAR(ActiveSpellManager::diffDef, 40, 1e-3f);
    Tick(2);
    EXPECT_NEAR(p->armor, (40 / 0.9f + 40) * 0.9f, 1e-3f);
    Tick(60 * 5 + 5);
    EXPECT_EQ(ActiveSpellManager::diffDef, 0);
    EXPECT_NEAR(p->armor, 40, 1e-3f);
}

TEST_F(ActiveSpellManagerTest, DirectedAngerLastsFourSeconds)
{
    Battle(Warrior);
    ActiveSpellManager::spellIdChar = 10;
    manager->UseSpell(10);
    // The ticks let the frame update carry the multiplier into the damage table: 5 * 1.5 = 7.5.
    Tick(2);
    EXPECT_EQ(ActiveSpellManager::xDamageFromSpell, 1.5f);
    EXPECT_FLOAT_EQ(manager->damageSpell[0], 7.5f);
    Tick(60 * 4);
    EXPECT_EQ(ActiveSpellManager::xDamageFromSpell, 1);
}

TEST_F(ActiveSpellManagerTest, WarriorStunAndBleedOnContacts)
{
    CombatUnit* p = Battle(Warrior);
    CombatUnit* e = Bare(false);
    p->Enemies = { e };
    ActiveSpellManager::spellIdChar = 3;
    manager->UseSpell(3);
    // The timers are read before any tick, while they still hold their full length.
    EXPECT_EQ(e->stunTimer, 2);
    ActiveSpellManager::spellIdChar = 8;
    manager->UseSpell(8);
    EXPECT_EQ(e->bleedTimer, 5);
    EXPECT_EQ(e->bleedSecTimer, 1);
    EXPECT_EQ(e->bleedDamage, 5);
}

TEST_F(ActiveSpellManagerTest, ArcherSkillsFlyAsArrows)
{
    CombatUnit* p = Battle(Archer);
    p->SetDirection({ 0, 1 });
    // These are the skills that do nothing for a Mage further down; for an archer each one becomes
    // a single arrow.
    for (int id : { 0, 1, 3, 8, 9 }) {
        ActiveSpellManager::spellIdChar = id;
        manager->UseSpell(id);
        auto arrows = GameObject::FindObjectsOfType<ArrowScript>();
        ASSERT_EQ(arrows.size(), 1u) << "skill " << id;
        EXPECT_TRUE(arrows[0]->isFly);
        EXPECT_EQ(arrows[0]->direction, 1);
        EXPECT_EQ(arrows[0]->isSpell, id != 0);
        EXPECT_EQ(arrows[0]->idSpell, id == 0 ? 0 : id);
        // The arrow is removed and a tick run, so that the next search finds only the arrow of the
        // next skill.
        Destroy(arrows[0]->gameObject());
        Tick(1);
    }
}

TEST_F(ActiveSpellManagerTest, SpellObjectsGetTheirValues)
{
    CombatUnit* p = Battle(Warrior);
    ActiveSpellManager::spellIdChar = 5;
    manager->UseSpell(5);
    auto helpers = GameObject::FindObjectsOfType<SpellHelper>();
    ASSERT_EQ(helpers.size(), 1u);
    EXPECT_EQ(helpers[0]->id, 5);
    // The fixture's prefabs carry a life of 0 or 5, so a 4 shows that the cast wrote its own value
    // into the new object.
    EXPECT_EQ(helpers[0]->timeAlive, 4);
    EXPECT_TRUE(helpers[0]->isProceeding);
    EXPECT_EQ(helpers[0]->transform().position(),
        (Vector3 { p->transform().position().x, p->transform().position().y, -6 }));
}

TEST_F(ActiveSpellManagerTest, EnemyAttacks)
{
    CombatUnit* p = Battle(Warrior);
    // Far from the player, so no collider contact can add damage to the calls made here.
    CombatUnit* e = MakeEnemy({ 30, 30, 0 });
    Tick(1);
    e->damage = 10;
    e->CD = 1.25f;
    // Starting the attack sets the wait and the animation but deals no damage; the hit is the
    // separate UseSpellEnemy call, which takes 10 from the player's 200.
    manager->DefaultAttackEnemy(e, 0);
    EXPECT_EQ(e->Timer, 1.25f);
    EXPECT_EQ(e->AnimationManager->currentAction(), CharacterRig::Slash1H);
    e->Enemy = p;
    manager->UseSpellEnemy(0, e);
    EXPECT_FLOAT_EQ(p->curHealth, 190);
    // A stunned enemy's hit is dropped, so the player's health stays at 190.
    e->stunTimer = 1;
    e->inStun = true;
    manager->UseSpellEnemy(0, e);
    EXPECT_FLOAT_EQ(p->curHealth, 190);
    e->inStun = false;
    e->stunTimer = 0;
    e->idEffect = 2;
    // Attack 1 does not hurt the target directly: it makes a bolt that carries the enemy's damage
    // and the place where the player stands.
    manager->UseSpellEnemy(1, e);
    auto bolts = GameObject::FindObjectsOfType<SpellHelper>();
    ASSERT_EQ(bolts.size(), 1u);
    EXPECT_TRUE(bolts[0]->isEnemy);
    EXPECT_EQ(bolts[0]->damage, 10);
    EXPECT_EQ(bolts[0]->timeAlive, 1.2f);
    EXPECT_EQ(bolts[0]->direction, p->transform().position());
}

TEST_F(ActiveSpellManagerTest, SetLoadStatsAddsAndReloadsPassives)
{
    GameGPS::SetFloat("powerPassSpell0", 50);
    // Four different numbers would reveal swapped arguments. The second call passes a negative
    // amount, which takes off what the first one added: 1 - 1 = 0.
    ActiveSpellManager::SetLoadStats(1, 2, 3, 4);
    ActiveSpellManager::SetLoadStats(-1, 0, 0, 0);
    EXPECT_EQ(ActiveSpellManager::mainDamage, 0);
    EXPECT_EQ(ActiveSpellManager::mainDef, 2);
    EXPECT_EQ(ActiveSpellManager::mainAgility, 3);
    EXPECT_EQ(ActiveSpellManager::mainIntellect, 4);
    EXPECT_EQ(PassiveSpell::powerSpell[0], 50);
}

// A Mage has no class row of its own: the skills every class casts work, the class-bound ones do
// nothing at their hit frame but still name their kind.
TEST_F(ActiveSpellManagerTest, MageCastsOnlyWhatEveryClassCasts)
{
    CombatUnit* p = Battle(Mage);
    CombatUnit* e = Bare(false);
    e->StartHealth = e->curHealth = 100;
    p->Enemies = { e };
    for (int id : { 0, 1, 3, 8, 9 }) {
        ActiveSpellManager::spellIdChar = id;
        // Raised by hand, so that finding it lowered proves UseSpell closes the cast even when the
        // skill has no effect.
        ActiveSpellManager::isInAction = true;
        manager->UseSpell(id);
        EXPECT_FALSE(ActiveSpellManager::isInAction) << "skill " << id;
    }
    EXPECT_EQ(ActiveSpellManager::damageType, "Poison") << "the kind of skill 9";
    EXPECT_FLOAT_EQ(e->curHealth, 100);
    EXPECT_EQ(e->stunTimer, 0);
    EXPECT_EQ(e->bleedTimer, 0);
    EXPECT_TRUE(GameObject::FindObjectsOfType<ArrowScript>().empty());
    EXPECT_TRUE(GameObject::FindObjectsOfType<SpellHelper>().empty());
    ActiveSpellManager::spellIdChar = 4;
    manager->UseSpell(4);
    auto flows = GameObject::FindObjectsOfType<SpellHelper>();
    ASSERT_EQ(flows.size(), 1u);
    EXPECT_EQ(flows[0]->id, 4);
    EXPECT_FLOAT_EQ(flows[0]->damage, manager->damageSpell[4]);
    ActiveSpellManager::spellIdChar = 10;
    manager->UseSpell(10);
    // No tick has run since the cast, so the timer still holds its full length.
    EXPECT_EQ(ActiveSpellManager::xDamageTimer, ActiveSpellManager::xDamageTimeActive);
}
}
