// A new player's first boot runs the hub tour step by step, tapping the panel's next button as a
// finger would; the profile is first written when the tour ends, and the next boot shows no tour.
#include "EngineTest.h"

#include "content/InstallContent.h"
#include "content/hud/TutorialFrames.h"
#include "core/GameGPS.h"
#include "core/Tutorial.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/SceneManager.h"
#include "platform/UI.h"

#include <gtest/gtest.h>

namespace {
// One tick is a sixtieth of a second of game time, so 60 ticks make one second in the counts
// below.
constexpr float Frame = 1.f / 60.f;

class TutorialScenario : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        InstallContent();
        // Lines logged while the content installs are dropped, so each test starts with an empty
        // log.
        Log::ClearLines();
    }

    // A failed assert in here leaves only this helper; the test body goes on and must check for
    // null what it looks up next.
    void BootToHub()
    {
        SceneManager::LoadSceneImmediate("Boot");
        ASSERT_TRUE(TickUntil([] { return SceneManager::ActiveSceneName() == "Hub"; }, 10, Frame));
    }

    // Searched by name on each call and null when the panel has no such child, hence the check
    // before the loop.
    static GameObject* NextButton(const Tutorial& t) { return t.Panel->FindChild("Next"); }
};
}

TEST_F(TutorialScenario, FirstBootRunsTheHubTourAndSavesAtItsEndSecondBootShowsNone)
{
    BootToHub();
    auto* t = GameObject::FindObjectOfType<Tutorial>();
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(TickUntil([&] { return t->Panel->activeSelf(); }, 2, Frame));
    ASSERT_NE(NextButton(*t), nullptr);

    // The loop indexes this list by step, so its size is pinned first.
    const auto& targets = TutorialFrames::Targets(TutorialFrames::Hub);
    ASSERT_EQ(targets.size(), 10u);
    for (int step = 0; step < Tutorial::HubSteps; ++step) {
        // Let the panel pop in before reading and tapping it, as a player would wait.
        Tick(20, Frame);
        EXPECT_EQ(t->textOnPanel->text, Tutorial::HubTexts[static_cast<size_t>(step)]) << "step " << step;
        GameObject* frame = t->StageFrames[static_cast<size_t>(step)];
        EXPECT_TRUE(frame->activeSelf()) << "step " << step;
        // Text, frame and target share the step index; a target missing from the scene ends the
        // test before its rectangle is read.
        GameObject* widget = TutorialFrames::Find(targets[static_cast<size_t>(step)]);
        ASSERT_NE(widget, nullptr) << targets[static_cast<size_t>(step)];
        Rect around = frame->GetComponent<RectTransform>()->CanvasRect();
        Rect inside = widget->GetComponent<RectTransform>()->CanvasRect();
        // The frame must span the widget along x, equal edges included: a frame from 90 to 210
        // holds a widget from 100 to 200.
        EXPECT_LE(around.x, inside.x) << "step " << step;
        EXPECT_GE(around.x + around.width, inside.x + inside.width) << "step " << step;
        // Checked before the tap, so even on the last step nothing is stored yet and only that
        // final tap may write the profile.
        EXPECT_FALSE(prefs->HasKey(GameGPS::ProfileKey)) << "saved during the tour, step " << step;

        ASSERT_TRUE(EventSystem::Tap(NextButton(*t))) << "the next button is on top, step " << step;
        Tick(1, Frame);
    }
    EXPECT_TRUE(Tutorial::isOverTut);
    EXPECT_FALSE(t->Panel->activeSelf());
    ASSERT_TRUE(prefs->HasKey(GameGPS::ProfileKey));
    EXPECT_TRUE(GameGPS::GetBool("isOverTut"));

    // The periodic save keeps the profile from now on.
    Tick(60 * 7, Frame);

    Restart();
    // The restart puts the static flag back to false, so the true value after the boot can only
    // come from the stored profile.
    EXPECT_FALSE(Tutorial::isOverTut);
    BootToHub();
    EXPECT_TRUE(Tutorial::isOverTut) << "read back from the profile";
    auto* again = GameObject::FindObjectOfType<Tutorial>();
    ASSERT_NE(again, nullptr);
    // 240 frames, four seconds, looked at one by one so that a panel or touch blocker shown for a
    // single frame is caught.
    for (int frame = 0; frame < 60 * 4; ++frame) {
        Tick(1, Frame);
        ASSERT_FALSE(again->Panel->activeSelf()) << "frame " << frame;
        ASSERT_FALSE(again->NonTouch->activeSelf()) << "frame " << frame;
    }
}

TEST_F(TutorialScenario, TheFirstBattleRunsItsTourOnce)
{
    // The hub tour is marked as done both in the static and in the profile, as the battle scene is
    // loaded here without the boot.
    Tutorial::isOverTut = true;
    GameGPS::SetBool("isOverTut", true);
    SceneManager::LoadSceneImmediate("SampleScene");
    auto* t = GameObject::FindObjectOfType<Tutorial>();
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(TickUntil([&] { return t->Panel->activeSelf(); }, 2, Frame));
    for (int step = 0; step < Tutorial::BattleSteps; ++step) {
        Tick(20, Frame);
        EXPECT_EQ(t->textOnPanel->text, Tutorial::BattleTexts[static_cast<size_t>(step)]);
        ASSERT_TRUE(EventSystem::Tap(NextButton(*t))) << "step " << step;
    }
    EXPECT_TRUE(Tutorial::isOverTutBattle);
    EXPECT_FALSE(t->Panel->activeSelf());

    SceneManager::LoadSceneImmediate("SampleScene");
    // Looked up again after the second load, since t was found in the scene that has been
    // replaced.
    auto* next = GameObject::FindObjectOfType<Tutorial>();
    Tick(120, Frame);
    EXPECT_FALSE(next->Panel->activeSelf());
}
