/*
 * Checks the interface script of a scene: the alert text that pops up and fades, the grey arena
 * button, and the balances and notification dots of the hub. The alert runs on a clock that moves
 * with Tick, so its tests count frames of 1/60 s. Balances and dots are read from static values on
 * a tick, which is why a test changes the value, ticks once and then looks at the widget.
 */
#include "EngineTest.h"
#include "core/GameState.h"

#include "content/InstallContent.h"
#include "core/Currency.h"
#include "core/GameGPS.h"
#include "core/UIScript.h"
#include "core/VT.h"

#include "platform/GameObject.h"
#include "platform/SceneManager.h"
#include "platform/UI.h"

#include <gtest/gtest.h>

namespace {
constexpr float Frame = 1.f / 60.f;

class UIScriptTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        InstallContent();
    }

    // Runs one tick after the load, so the tests see the interface after its first frame.
    UIScript* EnterScene(const char* scene = "Hub")
    {
        SceneManager::LoadSceneImmediate(scene);
        Tick();
        EXPECT_NE(UIScript::instance, nullptr);
        return UIScript::instance;
    }

    // Goes through the static instance, so a scene must have been entered first.
    static bool AlertShown() { return UIScript::instance->textAllert->gameObject()->activeSelf(); }
};
}

TEST_F(UIScriptTest, TheAlertIsHiddenUntilRaised)
{
    for (const char* scene : { "Hub", "SampleScene" }) {
        UIScript* ui = EnterScene(scene);
        ASSERT_NE(ui->textAllert, nullptr) << scene;
        EXPECT_FALSE(AlertShown()) << scene;
        ui->TextAllert("Not enough gold");
        EXPECT_TRUE(AlertShown());
        EXPECT_EQ(ui->textAllert->text, "Not enough gold");
    }
}

TEST_F(UIScriptTest, AnAlertFadesOutOverItsLifetime)
{
    UIScript* ui = EnterScene();
    // Copied before the alert starts, to show that fading changes only the alpha and keeps the
    // scene's own red.
    Color scene = ui->clear;
    ui->TextAllert("Saved");
    Tick(1, Frame);
    EXPECT_FLOAT_EQ(ui->textAllert->color.a, 1.f);
    EXPECT_FLOAT_EQ(ui->textAllert->color.r, scene.r);
    Tick(71, Frame); // 1.2 s: half its life
    EXPECT_NEAR(ui->textAllert->color.a, 0.5f, 0.02f);
    EXPECT_GE(ui->textAllert->gameObject()->transform().localScale().x, 1.f) << "the pop-in is long over";
    // That makes 142 frames or 2.37 s, just inside a life of 2.4 s; three more give 145 frames,
    // just past it.
    Tick(70, Frame);
    EXPECT_TRUE(AlertShown());
    Tick(3, Frame);
    EXPECT_FALSE(AlertShown());
    EXPECT_EQ(ui->curTime, 0.f);
}

TEST_F(UIScriptTest, ASecondAlertKeepsTheRunningTime)
{
    UIScript* ui = EnterScene();
    ui->TextAllert("first");
    // Two seconds of the 2.4 are used up. The second alert changes the text but not the clock, so
    // it gets only the 0.4 s that remain.
    Tick(120, Frame);
    ui->TextAllert("second");
    EXPECT_EQ(ui->textAllert->text, "second");
    Tick(22, Frame);
    EXPECT_TRUE(AlertShown()) << "just under 0.4 s after the second alert";
    Tick(4, Frame);
    EXPECT_FALSE(AlertShown()) << "0.4 s after the second alert it is gone";
}

TEST_F(UIScriptTest, AnAlertRaisedWhileTheSceneIsBuiltIsNotLost)
{
    SceneManager::LoadSceneImmediate("Hub");
    ASSERT_NE(UIScript::instance, nullptr);
    // Raised before the first tick, so the first frame must not hide the alert again.
    UIScript::instance->TextAllert("Cloud save failed");
    Tick();
    EXPECT_TRUE(AlertShown());
}

TEST_F(UIScriptTest, ArenaEntryIsGreyedUntilLevelSix)
{
    struct Case {
        int lvlMax;
        Color tint;
    };
    for (const Case c : { Case { 1, { 0.76f, 0.76f, 0.76f, 0.85f } }, Case { 5, { 0.76f, 0.76f, 0.76f, 0.85f } },
             Case { 6, Color::White() }, Case { 40, Color::White() } }) {
        SetUp();
        // The level is set both in the live value and in the store, so the two agree when the
        // scene loads.
        GameState::lvlMax = c.lvlMax;
        GameGPS::SetInt("lvlMax", c.lvlMax);
        UIScript* ui = EnterScene();
        ASSERT_FALSE(ui->btnArena.empty());
        for (Image* picture : ui->btnArena)
            EXPECT_EQ(picture->color, c.tint) << "lvlMax " << c.lvlMax;
    }
}

TEST_F(UIScriptTest, HubShowsBalancesAndDotsEveryFrame)
{
    UIScript* ui = EnterScene();
    ASSERT_NE(ui->goldText, nullptr);
    ASSERT_NE(ui->gemText, nullptr);
    ASSERT_NE(ui->NotifImage, nullptr);
    ASSERT_NE(ui->NotifImageQuest, nullptr);
    ASSERT_NE(ui->NotifImageInventory, nullptr);
    Currency::gold = 1234567;
    Currency::gems = 42;
    UIScript::isNotifSkill = true;
    UIScript::isNotifInventory = true;
    // The gold text is expected in the form that VT::StringTransformation gives, while gems are
    // shown as the plain number.
    Tick();
    EXPECT_EQ(ui->goldText->text, VT::StringTransformation(1234567));
    EXPECT_EQ(ui->gemText->text, "42");
    EXPECT_TRUE(ui->NotifImage->activeSelf());
    EXPECT_FALSE(ui->NotifImageQuest->activeSelf());
    EXPECT_TRUE(ui->NotifImageInventory->activeSelf());

    // The dots follow their flags both ways: clearing a flag hides its dot on the next tick.
    UIScript::isNotifSkill = false;
    UIScript::isNotifQuest = true;
    Currency::gems = 0;
    Tick();
    EXPECT_FALSE(ui->NotifImage->activeSelf());
    EXPECT_TRUE(ui->NotifImageQuest->activeSelf());
    EXPECT_EQ(ui->gemText->text, "0");
}

TEST_F(UIScriptTest, TheBattleLeavesTheBalancesAlone)
{
    SceneManager::LoadSceneImmediate("SampleScene");
    UIScript* ui = UIScript::instance;
    ASSERT_NE(ui, nullptr);
    GameObject* holder = GameObject::Create("Gold");
    auto* gold = holder->AddComponent<Text>();
    gold->text = "unchanged";
    // Puts the test's own text in the gold slot, so that an update during the battle would have
    // something to overwrite and would be noticed.
    ui->goldText = gold;
    Currency::gold = 99;
    Tick(3);
    EXPECT_EQ(gold->text, "unchanged");
}
