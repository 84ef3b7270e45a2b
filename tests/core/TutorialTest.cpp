/*
 * Walks the guided tours of the hub and the battle: when the panel opens, which text and frame
 * each step shows, and what is saved when a tour ends. Entering a scene brings its tutorial; after
 * about a second step 0 opens, and NextStage or OpenStage moves on until a step past the last one
 * ends the tour. The flags for finished tours are static and also kept in the store, so they must
 * be stored before a scene loads to have an effect there. Frames take their place from target
 * widgets that are looked up by name.
 */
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
constexpr float Frame = 1.f / 60.f;

// Gives each test installed content and an empty log, with helpers to enter a scene and to read
// which frames are shown.
class TutorialTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        InstallContent();
        Log::ClearLines();
    }

    // Loads the scene and runs one tick, so the frame counts in the tests start one tick after the
    // load.
    Tutorial* EnterScene(const char* scene)
    {
        SceneManager::LoadSceneImmediate(scene);
        Tick();
        auto* tutorial = GameObject::FindObjectOfType<Tutorial>();
        EXPECT_NE(tutorial, nullptr) << scene;
        return tutorial;
    }

    // Which frames are shown, as a string of 0 and 1 in step order.
    static std::string ShownFrames(const Tutorial& t)
    {
        std::string s;
        for (GameObject* f : t.StageFrames)
            s += f->activeSelf() ? '1' : '0';
        return s;
    }
};
}

TEST_F(TutorialTest, TheHubTourWalksItsTenStepsAndSavesAtTheEnd)
{
    Tutorial* t = EnterScene("Hub");
    ASSERT_EQ(t->StageFrames.size(), 10u);
    EXPECT_FALSE(t->Panel->activeSelf());
    EXPECT_TRUE(t->NonTouch->activeSelf()) << "taps are swallowed while the tour gets ready";
    // Together with the tick in EnterScene this stays just short of the 60 frames that make a
    // second; the next three go past it.
    Tick(58, Frame);
    EXPECT_FALSE(t->Panel->activeSelf());
    Tick(3, Frame);
    ASSERT_TRUE(t->Panel->activeSelf()) << "step 0 opens after a second";
    EXPECT_FALSE(t->NonTouch->activeSelf());

    for (int step = 0; step < Tutorial::HubSteps; ++step) {
        EXPECT_EQ(t->stage, step);
        EXPECT_EQ(t->textOnPanel->text, Tutorial::HubTexts[static_cast<size_t>(step)]);
        // Exactly one frame may be shown, the one of the current step: step 2 gives 0010000000.
        std::string expected(10, '0');
        expected[static_cast<size_t>(step)] = '1';
        EXPECT_EQ(ShownFrames(*t), expected);
        EXPECT_FALSE(prefs->HasKey(GameGPS::ProfileKey)) << "nothing is saved during the tour, step " << step;
        // On the last step this goes past the end, which closes the panel and saves. The check
        // above has by then shown that the last step itself saved nothing.
        t->NextStage();
    }
    EXPECT_TRUE(Tutorial::isOverTut);
    EXPECT_FALSE(t->Panel->activeSelf());
    EXPECT_EQ(ShownFrames(*t), std::string(10, '0'));
    EXPECT_TRUE(GameGPS::GetBool("isOverTut"));
    EXPECT_TRUE(prefs->HasKey(GameGPS::ProfileKey)) << "finishing the tour is the first save";
}

TEST_F(TutorialTest, ANewPlayerWhoQuitsDuringTheTourLeavesNoProfile)
{
    // Starts from Boot and lets the game reach the hub by itself, as a new player would.
    SceneManager::LoadSceneImmediate("Boot");
    ASSERT_TRUE(World::Get().RunUntil([] { return SceneManager::ActiveSceneName() == "Hub"; }, 10, Frame));
    auto* t = GameObject::FindObjectOfType<Tutorial>();
    ASSERT_NE(t, nullptr);
    // Well past the first periodic saves, with a few steps taken.
    Tick(60 * 15, Frame);
    t->NextStage();
    t->NextStage();
    Tick(60 * 7, Frame);
    EXPECT_FALSE(Tutorial::isOverTut);
    EXPECT_FALSE(prefs->HasKey(GameGPS::ProfileKey));
    // The profile must be missing both before and after the restart, so neither the unfinished
    // tour nor the restart may write it.
    Restart();
    EXPECT_FALSE(prefs->HasKey(GameGPS::ProfileKey));
    EXPECT_FALSE(Tutorial::isOverTut);
}

TEST_F(TutorialTest, AFinishedTourIsNotShownAgain)
{
    GameGPS::SetBool("isOverTut", true);
    GameGPS::SetBool("isOverTutBattle", true);
    for (const char* scene : { "Hub", "SampleScene" }) {
        Tutorial* t = EnterScene(scene);
        // Three seconds, well past the moment when an unfinished tour would open its panel.
        Tick(180, Frame);
        EXPECT_FALSE(t->Panel->activeSelf()) << scene;
        EXPECT_FALSE(t->NonTouch->activeSelf()) << scene;
        EXPECT_EQ(t->StageFrames.size(), std::string(scene) == "Hub" ? 10u : 4u);
    }
}

TEST_F(TutorialTest, TheBattleTourHasFourStepsWhateverItsFrames)
{
    Tutorial* t = EnterScene("SampleScene");
    Tick(61, Frame);
    ASSERT_TRUE(t->Panel->activeSelf());
    EXPECT_EQ(t->textOnPanel->text, Tutorial::BattleTexts[0]);
    EXPECT_EQ(t->stageText[4], "") << "only the battle texts are filled";
    // Leaves step 3 without a frame. The number of steps must not follow the number of frames, so
    // its text still has to appear.
    t->StageFrames.resize(2);
    t->OpenStage(3);
    EXPECT_EQ(t->textOnPanel->text, Tutorial::BattleTexts[3]);
    EXPECT_TRUE(t->Panel->activeSelf());
    EXPECT_FALSE(Tutorial::isOverTutBattle);
    // The steps are 0 to 3, so opening 4 is what ends the tour.
    t->OpenStage(4);
    EXPECT_TRUE(Tutorial::isOverTutBattle);
    EXPECT_TRUE(GameGPS::GetBool("isOverTutBattle"));
    EXPECT_FALSE(t->Panel->activeSelf());
    EXPECT_FALSE(Tutorial::isOverTut) << "the battle tour does not end the hub tour";
}

TEST_F(TutorialTest, ThePanelPopsIn)
{
    Tutorial* t = EnterScene("Hub");
    EXPECT_FLOAT_EQ(t->Panel->transform().localScale().x, Tutorial::HiddenScale);
    Tick(61, Frame);
    ASSERT_TRUE(t->Panel->activeSelf());
    Tick(1, Frame);
    // Growth is measured between two frames, so the starting scale does not matter. 1/15 per frame
    // of 1/60 s is a rate of 4 per second.
    float first = t->Panel->transform().localScale().x;
    Tick(1, Frame);
    EXPECT_NEAR(t->Panel->transform().localScale().x - first, 1.f / 15.f, 1e-5f);
    EXPECT_NEAR(t->Panel->transform().localScale().y, t->Panel->transform().localScale().x, 1e-5f);
    // 20 frames at 1/15 each add up to more than 1, enough to reach full size.
    Tick(20, Frame);
    float full = t->Panel->transform().localScale().x;
    EXPECT_GE(full, 1.f);
    // Growth ends with the first frame that reaches 1 and is not cut back to it, so the scale may
    // end above 1 by less than one frame's growth.
    EXPECT_LT(full, 1.f + 1.f / 15.f);
    Tick(5, Frame);
    EXPECT_EQ(t->Panel->transform().localScale().x, full) << "it stops growing at full size";
}

TEST_F(TutorialTest, FramesWrapTheirWidgetsAndSkipMissingOnes)
{
    Tutorial* t = EnterScene("Hub");
    Tick(61, Frame);
    t->OpenStage(3);
    GameObject* shop = TutorialFrames::Find("Canvas/HubMenu/BtnShop");
    ASSERT_NE(shop, nullptr);
    Rect target = shop->GetComponent<RectTransform>()->CanvasRect();
    Rect frame = t->StageFrames[3]->GetComponent<RectTransform>()->CanvasRect();
    // The frame has to reach beyond the widget on all four sides, so touching edges are not
    // enough.
    EXPECT_LT(frame.x, target.x);
    EXPECT_LT(frame.y, target.y);
    EXPECT_GT(frame.x + frame.width, target.x + target.width);
    EXPECT_GT(frame.y + frame.height, target.y + target.height);
    EXPECT_TRUE(t->StageFrames[3]->GetComponent<Image>()->enabled());

    // The battle's frames point at widgets that other panels bring; without them the steps
    // still run, frameless.
    Tutorial* battle = EnterScene("SampleScene");
    Tick(61, Frame);
    ASSERT_TRUE(battle->Panel->activeSelf());
    // Holds only while the widget is not in the scene. The frame object then stays in the list,
    // which keeps its index equal to the step, and only its image is switched off.
    if (!TutorialFrames::Find(TutorialFrames::Targets(TutorialFrames::Battle)[0])) {
        EXPECT_TRUE(Log::Contains("TutorialFrame: \"" + TutorialFrames::Targets(TutorialFrames::Battle)[0] + "\" is not in this scene"));
        EXPECT_FALSE(battle->StageFrames[0]->GetComponent<Image>()->enabled());
    }
}

TEST_F(TutorialTest, LaterPanelsCanPointAStepAtTheirWidget)
{
    // The lists are content and outlive the test's process: put the step back however it ends.
    struct Restore {
        // Reads the old target before SetTarget below changes it. The destructor puts it back even
        // when a failed ASSERT leaves the test early.
        std::string target = TutorialFrames::Targets(TutorialFrames::Battle)[1];
        ~Restore() { TutorialFrames::SetTarget(TutorialFrames::Battle, 1, target); }
    } restore;
    TutorialFrames::SetTarget(TutorialFrames::Battle, 1, "SkillBarForTest");
    SceneManager::LoadSceneImmediate("SampleScene");
    GameObject* canvas = GameObject::Find("Canvas");
    ASSERT_NE(canvas, nullptr);
    // Created after the scene has loaded but before the first tick, and the frame must still find
    // it by name.
    GameObject* bar = GameObject::Create("SkillBarForTest", canvas);
    auto* rt = bar->AddComponent<RectTransform>();
    rt->anchoredPosition = { 300, -400 };
    rt->sizeDelta = { 500, 120 };
    Tick(61, Frame);
    auto* t = GameObject::FindObjectOfType<Tutorial>();
    t->NextStage();
    ASSERT_TRUE(t->StageFrames[1]->activeSelf());
    Rect frame = t->StageFrames[1]->GetComponent<RectTransform>()->CanvasRect();
    Rect target = rt->CanvasRect();
    // The frame adds 12 on each side: a widget 500 wide gets a frame of 524 that starts 12 further
    // left.
    EXPECT_NEAR(frame.width, target.width + 24, 0.01f);
    EXPECT_NEAR(frame.x, target.x - 12, 0.01f);
    EXPECT_TRUE(t->StageFrames[1]->GetComponent<Image>()->enabled());

    Log::ClearLines();
    // The battle tour has no step 9, so the call is refused with a log line, and Restore has only
    // step 1 to put back.
    TutorialFrames::SetTarget(TutorialFrames::Battle, 9, "Nowhere");
    EXPECT_TRUE(Log::Contains("TutorialFrames: scene \"SampleScene\" has no tour step 9"));
}
