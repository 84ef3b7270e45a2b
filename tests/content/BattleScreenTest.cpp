// The installed battle screen's layers: what the map view and a stage's answer leave drawn and
// able to take a tap.
#include "EngineTest.h"

#include "content/InstallContent.h"
#include "core/Scenes.h"
#include "core/Tutorial.h"
#include "dungeon/CameraFollow2D.h"
#include "dungeon/CharacterControls.h"
#include "flow/GameManager.h"

#include "platform/GameObject.h"
#include "platform/SceneManager.h"
#include "platform/UI.h"

#include <gtest/gtest.h>

namespace {
// Takes the way a player takes, from Boot to the hub and into a battle, so the canvases looked at
// are the ones the installed content builds.
class BattleScreenTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        InstallContent();
        // Both flags are set before Boot loads, so the scenes find the tutorials finished from
        // their first frame.
        Tutorial::isOverTut = true;
        Tutorial::isOverTutBattle = true;
        SceneManager::LoadSceneImmediate(Scenes::Boot);
        // The scene changes take several frames, so each is waited for up to a limit, and the
        // battle is started only once the hub is active.
        ASSERT_TRUE(TickUntil([] { return SceneManager::ActiveSceneName() == Scenes::Hub; }, 10));
        GameManager::StartBattle(false);
        ASSERT_TRUE(TickUntil([] { return SceneManager::ActiveSceneName() == Scenes::SampleScene; }, 10));
        Tick(2);
        // The tests dereference both of these. A fatal failure in SetUp keeps the test body from
        // running, so a battle without them is reported here.
        ASSERT_TRUE(CharacterControls::instance);
        ASSERT_TRUE(CameraFollow2D::_internal);
    }

    // Whether the root canvas of that name is drawn.
    static bool Drawn(const char* canvas)
    {
        // The search includes inactive objects, because a hidden canvas has to be found to be
        // reported as not drawn. Nested canvases are passed over even if the name matches.
        for (Canvas* c : GameObject::FindObjectsOfType<Canvas>(true))
            if (c->gameObject()->name == canvas && !c->gameObject()->parent())
                return c->isActiveAndEnabled();
        // Without this failure a misspelt name would return false and satisfy every
        // EXPECT_FALSE(Drawn(...)).
        ADD_FAILURE() << "the battle has no canvas " << canvas;
        return false;
    }

    // Whether a tap at the widget's centre would reach it.
    static bool TakesTap(const char* name)
    {
        GameObject* target = GameObject::Find(name);
        if (!target)
            return false;
        // The hit may be a child of the widget, such as its label, so the walk climbs the parents
        // until it meets the target. If something else lies on top, the climb ends at that
        // object's root and the answer is false. A widget that is not found also gives false.
        for (GameObject* o = EventSystem::Raycast(EventSystem::ScreenCenter(target)); o; o = o->parent())
            if (o == target)
                return true;
        return false;
    }
};
}

TEST_F(BattleScreenTest, InBattleTheControlsTheHudAndTheNumbersAreDrawn)
{
    for (const char* canvas : { "CanvasControls", "Canvas", "CanvasHitsText", "CanvasHits" })
        EXPECT_TRUE(Drawn(canvas)) << canvas;
    EXPECT_FALSE(Drawn("CanvasMap"));
    for (const char* control : { "ButtonAttack", "ButtonMap", "BtnSettings" })
        EXPECT_TRUE(TakesTap(control)) << control;
}

TEST_F(BattleScreenTest, TheMapViewShowsTheMapTheUnitsMarksAndItsCloseButtonAlone)
{
    CameraFollow2D::_internal->SetSize();
    Tick(2);
    ASSERT_TRUE(CameraFollow2D::isLargeSize);
    EXPECT_TRUE(Drawn("CanvasMap"));
    // The health bars' canvas carries the marks of the hero and the enemies on the map.
    EXPECT_TRUE(Drawn("CanvasHits"));
    for (const char* canvas : { "CanvasControls", "Canvas", "CanvasHitsText" })
        EXPECT_FALSE(Drawn(canvas)) << canvas << " over the map";
    EXPECT_TRUE(TakesTap("ButtonCloseMap"));
    EventSystem::Tap(GameObject::Find("ButtonCloseMap"));
    Tick(2);
    EXPECT_FALSE(CameraFollow2D::isLargeSize);
    EXPECT_TRUE(Drawn("CanvasHitsText"));
    EXPECT_TRUE(Drawn("CanvasControls"));
}

TEST_F(BattleScreenTest, UnderAnAnswerTheControlsAreOffAndTheShadeTakesTheTaps)
{
    CharacterControls::instance->OpenExitPanel();
    Tick(2);
    EXPECT_FALSE(Drawn("CanvasControls"));
    GameObject* shade = GameObject::Find("AnswerShade");
    ASSERT_TRUE(shade);
    // The first test shows that these three take taps in plain battle, so a false here comes from
    // the open answer and not from a wrong name.
    for (const char* covered : { "ButtonAttack", "ButtonMap", "BtnSettings" })
        EXPECT_FALSE(TakesTap(covered)) << covered << " under the exit confirmation";
    EXPECT_TRUE(TakesTap("ButtonNo"));
    EventSystem::Tap(GameObject::Find("ButtonNo"));
    Tick(2);
    EXPECT_FALSE(GameObject::Find("AnswerShade"));
    EXPECT_TRUE(Drawn("CanvasControls"));
    // A drawn canvas is not enough: this also fails if something left over from the answer still
    // catches taps above the button.
    EXPECT_TRUE(TakesTap("ButtonAttack"));
}
