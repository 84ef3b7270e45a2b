// A battle stage played headless with a fixed seed and frame time: the player walks to the
// enemies by joystick, kills every counted one with the basic attack and skills, and the stage
// clears; then death and the loss panel; and an arena stage that carries its health on. The
// autoplay's pilot plays, through the joystick and the attack bar only.
#include "EngineTest.h"

#include "app/autoplay/BattlePilot.h"
#include "core/GameState.h"

#include "combat/ActiveSpellManager.h"
#include "combat/AttackButtons.h"
#include "combat/CombatUnit.h"
#include "combat/PassiveSpell.h"
#include "content/InstallContent.h"
#include "core/GameGPS.h"
#include "core/Tutorial.h"
#include "dungeon/CharacterControls.h"
#include "dungeon/JstPos.h"
#include "dungeon/PortalScript.h"
#include "dungeon/StagePopulator.h"
#include "dungeon/WallScript.h"
#include "flow/GameManager.h"
#include "flow/LoadManager.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/SceneManager.h"
#include "platform/Time.h"
#include "platform/UI.h"

#include <algorithm>

namespace {
constexpr float Frame = 1.f / 60.f;

class BattleStageScenario : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        InstallContent();
        // Seeded before the stage is built, so that random draws repeat from run to run.
        Random::InitState(20261223);
        Tutorial::isOverTut = true;
        Tutorial::isOverTutBattle = true;
        // A hero who has bought "Extra Health" a few times, so that a level-1 stage is won.
        GameGPS::SetFloat("powerPassSpell0", 400);
        GameGPS::SetInt("lvlPassSpell0", 16);
        // The finished tours go into the profile as well as the statics, so a boot that reads the
        // profile finds them done.
        GameGPS::SetBool("isOverTut", true);
        GameGPS::SetBool("isOverTutBattle", true);
    }

    // Goes through the boot and the hub as a player does. The waits are not asserted, so a test
    // has to check that the stage's objects exist.
    void EnterStage(bool arena)
    {
        SceneManager::LoadSceneImmediate("Boot");
        TickUntil([] { return SceneManager::ActiveSceneName() == "Hub"; }, 20, Frame);
        // Set once more after the boot and before the battle starts, so the battle tour can't
        // cover the controls whatever the boot left in the statics.
        Tutorial::isOverTut = true;
        Tutorial::isOverTutBattle = true;
        GameManager::StartBattle(arena);
        TickUntil([] { return SceneManager::ActiveSceneName() == "SampleScene"; }, 20, Frame);
        Tick(2, Frame);
        // Comes last, when the stage has been loaded and ticked, so the pilot starts from the
        // stage it will play.
        pilot.Reset();
    }

    // One frame of the pilot's play.
    void Play() { pilot.Step(Time::realtimeSinceStartup()); }

    // One pilot serves the whole test; its attack counts are read after the fight.
    BattlePilot pilot;
};

TEST_F(BattleStageScenario, ClearingAStage)
{
    GameState::lvlGeneral = 1;
    EnterStage(false);
    CharacterControls* controls = CharacterControls::instance;
    ASSERT_NE(controls, nullptr);
    ASSERT_NE(controls->Character, nullptr);
    ASSERT_FALSE(controls->Chars.empty());
    // Taken before the extra goblin is spawned, so it is the number that must stay unchanged by
    // it.
    const size_t counted = controls->Chars.size();
    CombatUnit* boss = nullptr;
    for (CombatUnit* u : controls->Chars)
        if (u->isBoss)
            boss = u;
    ASSERT_NE(boss, nullptr) << "the goal room holds the boss";
    // The reference turns false when the boss is gone, while the raw pointer would still look
    // valid.
    Ref<CombatUnit> bossRef(boss);

    // A barrel's enemy, far from the fight: it does not count and need not die.
    GameObject* released = StagePopulator::instance->SpawnGoblin(
        controls->Character->transform().position() + Vector3 { 0, 0, 0 });
    ASSERT_NE(released, nullptr);
    Tick(1, Frame);
    // The released goblin must enter neither the list of enemies to kill nor the total behind the
    // progress bar.
    EXPECT_EQ(controls->Chars.size(), counted);
    EXPECT_EQ(controls->startEnemyCount, static_cast<float>(counted));

    // Negative means the bar has not been full yet; game time is never below zero.
    float clearedAt = -1;
    bool fullWhileBossAlive = false;
    World::Get().RunUntil(
        [&] {
            // The pilot moves inside the stop condition, so he gets his turn each time it is
            // evaluated.
            Play();
            const bool full = controls->sliderEnemyCount->fillAmount == 1;
            // Remembers whether the bar was ever full with the boss still there, which a check
            // after the fight could not tell.
            if (full && bossRef)
                fullWhileBossAlive = true;
            // Only the first full frame is kept, as the final delay is measured from it.
            if (full && clearedAt < 0)
                clearedAt = Time::time();
            // Death ends the run too, so a lost fight fails at once instead of using up the time
            // limit.
            return controls->finalCount > 0 || controls->Character->curHealth <= 0;
        },
        900, Frame);
    pilot.Release();
    // The list shrinks as enemies die: 12 counted with 5 left reports 7 kills.
    ASSERT_GT(controls->Character->curHealth, 0)
        << "the hero died; kills " << counted - controls->Chars.size() << " of " << counted;
    ASSERT_EQ(controls->finalCount, 1);
    EXPECT_FALSE(fullWhileBossAlive);
    EXPECT_FALSE(bossRef);
    // The bar and the end are both seen only at frame steps, so the delay may be off by a frame
    // and a half, 0.025 s.
    EXPECT_NEAR(Time::time() - clearedAt, CharacterControls::FinalDelay, 1.5f * Frame);
    EXPECT_GT(pilot.attacks, 0);
    EXPECT_FALSE(pilot.skillsUsed.empty());
    Tick(120, Frame);
    // Still 1 after 120 more frames: the stage end must run once, not again on later frames.
    EXPECT_EQ(controls->finalCount, 1);
    // Clearing level 1 raises the highest level to 2.
    EXPECT_EQ(GameState::lvlMax, 2);

    GameObject* portal = GameObject::FindObjectOfType<PortalScript>()
        ? GameObject::FindObjectOfType<PortalScript>()->gameObject()
        : nullptr;
    ASSERT_NE(portal, nullptr);
    EXPECT_EQ(portal->transform().position().xy(), WallScript::posCenter.xy());
    EXPECT_TRUE(controls->buttonExit->activeSelf());

    // The exit button takes the hero to the portal; pressed there it opens the win panel.
    ASSERT_TRUE(EventSystem::Tap(controls->buttonExit));
    Tick(3, Frame);
    EXPECT_TRUE(PortalScript::isInPortal);
    ASSERT_TRUE(EventSystem::Tap(controls->buttonExit));
    EXPECT_TRUE(controls->PanelWin->activeSelf());
}

TEST_F(BattleStageScenario, DeathOpensTheLossPanelAndRespawnRevives)
{
    GameState::lvlGeneral = 1;
    EnterStage(false);
    CharacterControls* controls = CharacterControls::instance;
    ASSERT_NE(controls, nullptr);
    CombatUnit* hero = controls->Character;
    ASSERT_NE(hero, nullptr);
    // Half a point is left, not zero, and ticking alone is expected to open the loss panel from
    // there.
    hero->curHealth = 0.5f;
    TickUntil([&] { return controls->PanelLose->activeSelf(); }, 3, Frame);
    // The first death still shows all 3, and the second shows 2, so a respawn is taken off when
    // used and not at death.
    EXPECT_EQ(controls->textRespawnLeft->text, "Respawns left: 3");
    EXPECT_TRUE(controls->btnRespawn->IsPressable());
    ASSERT_TRUE(EventSystem::Tap(controls->btnRespawn->gameObject()));
    Tick(3, Frame);
    EXPECT_FALSE(controls->PanelLose->activeSelf());
    ASSERT_NE(controls->Character, nullptr);
    // The respawn makes a new unit. The old pointer is only compared here, not followed, and the
    // hero has to be read from the controls again.
    EXPECT_NE(controls->Character, hero);
    EXPECT_GT(controls->Character->curHealth, 0);
    EXPECT_EQ(controls->Character->transform().position().xy(), CombatUnit::deathCoord.xy());
    controls->Character->curHealth = 0;
    TickUntil([&] { return controls->PanelLose->activeSelf(); }, 3, Frame);
    EXPECT_EQ(controls->textRespawnLeft->text, "Respawns left: 2");
}

TEST_F(BattleStageScenario, ArenaStageCarriesHealthToTheNext)
{
    GameState::lvlGeneral = 1;
    GameState::curLvlArena = 1;
    // A stored health of 0 must start the hero at full health, not dead, as the check on his
    // health below shows.
    GameGPS::SetFloat("curHealthArena", 0);
    EnterStage(true);
    CharacterControls* controls = CharacterControls::instance;
    ASSERT_NE(controls, nullptr);
    CombatUnit* hero = controls->Character;
    const float maxHealth = hero->StartHealth;
    EXPECT_EQ(hero->curHealth, maxHealth);
    EXPECT_EQ(controls->textLvl->text, "Arena Level 1");
    World::Get().RunUntil(
        [&] {
            Play();
            return controls->finalCount > 0 || controls->Character->curHealth <= 0;
        },
        900, Frame);
    pilot.Release();
    ASSERT_EQ(controls->finalCount, 1);
    EXPECT_EQ(GameState::recordLvlArena, 1);
    // Wounded on the way to the next stage.
    controls->Character->curHealth = 100;
    controls->NextStageArena();
    // The wounded health is already in the profile here, before the next scene has been waited
    // for.
    EXPECT_EQ(GameGPS::GetFloat("curHealthArena"), 100);
    // The loading scene has to be seen first: the old stage has the same scene name as the new
    // one, so the next wait alone would end at once on the old stage.
    TickUntil([] { return SceneManager::ActiveSceneName() == "Loading"; }, 2, Frame);
    TickUntil([] { return SceneManager::ActiveSceneName() == "SampleScene"; }, 20, Frame);
    Tick(3, Frame);
    ASSERT_NE(CharacterControls::instance, nullptr);
    // The earlier controls and hero belong to the stage that was left, so both are fetched anew.
    CombatUnit* next = CharacterControls::instance->Character;
    ASSERT_NE(next, nullptr);
    // The second arena level is played at general level 4.
    EXPECT_EQ(GameState::lvlGeneral, 4);
    EXPECT_EQ(CharacterControls::instance->textLvl->text, "Arena Level 2");
    // A third of full health is added to what was carried over, capped at full: with 500 it gives
    // 100 + 165 = 265, with 120 the sum of 139.6 is cut to 120.
    EXPECT_NEAR(next->curHealth, std::min(100 + 0.33f * next->StartHealth, next->StartHealth), 1e-2f);
}
}
