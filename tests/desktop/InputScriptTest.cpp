/*
 * Checks a text script that replays input by frame number. Parse reads the lines into events and
 * answers with an empty string, or with a message that names the bad line. Apply then takes rising
 * frame numbers, feeds keys, stick and touches to the engine or to a set of fingers, and returns
 * what the loop has to do: screenshots, a resize, a quit or an error. A wait holds the script, so
 * the events after it run later by the number of frames held. The run tests place objects in the
 * scene by name and compare the returned actions with the engine's input state.
 */
#include "app/InputScript.h"

#include "EngineTest.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Rendering.h"
#include "platform/UI.h"

#include <gtest/gtest.h>

namespace {
// An empty string from Parse means that the whole text was read. The comment and the blank line in
// front are accepted, and the text after type may contain a space.
TEST(InputScriptParse, ReadsEveryKindOfLine)
{
    InputScript script;
    EXPECT_EQ(
        script.Parse(
            "# a comment\n\n"
            "0 key w down\n1 key joy5 up\n2 pointer 10 20 down\n3 pointer-on Joystick 60 -5 move\n"
            "4 touch 1 5 6 began\n5 stick -1 0.5\n6 tap Panel/Close\n7 type hello world\n8 wait BtnPlay 120\n"
            "9 wait-scene Hub\n10 wait-fewer Enemy\n11 hunt 600\n12 hide PanelShop\n13 inside Gold\n"
            "14 shot /tmp/a.png\n15 resize 800 600\n16 show PanelWin\n17 covered AttackBar\n"
            "18 apart AttackBar PanelWin\n19 walk-door 300\n20 hunt-all 1800\n21 quit\n"),
        "");
    // The empty error alone would not show that the lines were kept as events.
    EXPECT_FALSE(script.Empty());
}

TEST(InputScriptParse, NamesTheLineOfABadEvent)
{
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        { "x key w down", "line 1: expected a frame number, got 'x'" },
        { "-5 quit", "line 1: expected a frame number, got '-5'" },
        { "0 key w down\n3", "line 2: missing event kind" },
        { "0 key f1 down", "line 1: cannot read '0 key f1 down'" },
        { "0 key w pressed", "line 1: cannot read" },
        { "0 pointer 10 down", "line 1: cannot read" },
        { "0 pointer 10 y up", "line 1: cannot read" },
        { "0 touch one 1 2 began", "line 1: cannot read" },
        { "0 stick 1", "line 1: cannot read" },
        { "0 wait", "line 1: cannot read" },
        { "0 wait Hub soon", "line 1: cannot read" },
        { "0 resize 800", "line 1: cannot read" },
        { "0 quit now", "line 1: cannot read" },
        { "0 apart AttackBar", "line 1: cannot read" },
        { "0 covered", "line 1: cannot read" },
        { "0 walk-door soon", "line 1: cannot read" },
        { "0 jump", "line 1: cannot read" },
        { "0 hunt-all soon", "line 1: cannot read" },
    };
    for (const auto& c : cases) {
        InputScript script;
        const std::string error = script.Parse(c.text);
        // The expected text is searched for as a fragment, so a case may give just the start of
        // the message.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " -> " << error;
    }
}

TEST(InputScriptParse, NumbersOutOfTheirRangeAreRefusedWithTheirLine)
{
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        { "10 resize 99999999999 99999999999",
            "line 1: the window width must be a whole number from 1 to 16384, got '99999999999'" },
        { "0 resize 800 0", "line 1: the window height must be a whole number from 1 to 16384, got '0'" },
        { "0 quit\n1 resize 16385 600", "line 2: the window width must be" },
        { "99999999999 quit", "line 1: the frame must be at most 100000000, got '99999999999'" },
        { "0 pointer nan 5 down", "line 1: x must be a finite number from -1e+06 to 1e+06, got 'nan'" },
        { "0 pointer 5 inf move", "line 1: y must be a finite number" },
        { "0 pointer-on Joystick 2000000 0 move", "line 1: x must be a finite number" },
        { "0 touch 100 1 2 began", "line 1: the touch id must be a whole number from 0 to 99, got '100'" },
        { "0 touch 1 1 -1e9 began", "line 1: y must be a finite number" },
        { "0 stick 1.5 0", "line 1: the stick's x must be a finite number from -1 to 1, got '1.5'" },
        { "0 wait Door 0", "line 1: the frames to wait must be a whole number from 1 to 100000000, got '0'" },
        { "0 hunt 99999999999", "line 1: the frames to wait must be" },
    };
    for (const auto& c : cases) {
        InputScript script;
        const std::string error = script.Parse(c.text);
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " -> " << error;
    }
    // The limits themselves are accepted: 16384 passes here while 16385 fails above, and so do -1
    // and 1 for the stick, a million either way for the pointer, and frame 100000000.
    InputScript edges;
    EXPECT_EQ(
        edges.Parse("0 resize 1 16384\n0 stick -1 1\n0 pointer -1000000 1000000 down\n100000000 quit\n"), "");
}

// A file that cannot be read gives a returned message with its path, the same way a parse error is
// reported.
TEST(InputScriptLoad, AMissingFileIsAnError)
{
    InputScript script;
    EXPECT_EQ(script.Load("/nonexistent/script.txt"), "cannot read input script /nonexistent/script.txt");
}

class InputScriptRun : public EngineTest {
protected:
    // Input is static state, and some tests end with a key still down. It is cleared here so that
    // a later test can expect the key to be up.
    void TearDown() override
    {
        Input::Reset();
        EngineTest::TearDown();
    }
};

// The wait begins at frame 0 and ends at frame 5, so 5 is added to the times that follow: the key
// set for 2 goes down at 7, and the shot set for 4 is taken at 9.
TEST_F(InputScriptRun, AWaitMovesTheLaterEventsOn)
{
    InputScript script;
    ASSERT_EQ(script.Parse("0 wait Door\n2 key space down\n4 shot /tmp/x.png\n"), "");
    // Frames 0 to 4 run past the written times of the key and the shot, yet neither may happen
    // while Door is missing.
    for (long frame = 0; frame < 5; ++frame)
        EXPECT_TRUE(script.Apply(frame).screenshots.empty());
    EXPECT_FALSE(Input::GetKey(KeyCode::Space)) << "nothing after the wait happens while it holds";
    GameObject::Create("Door");
    // Door exists now, so this call ends the wait, but the key is still two script frames away.
    script.Apply(5);
    EXPECT_FALSE(Input::GetKey(KeyCode::Space));
    EXPECT_EQ(script.heldFrames(), 5);
    script.Apply(7);
    EXPECT_TRUE(Input::GetKey(KeyCode::Space)) << "two frames after the wait ended";
    EXPECT_EQ(script.Apply(9).screenshots, std::vector<std::string> { "/tmp/x.png" });
}

TEST_F(InputScriptRun, AWaitThatNeverEndsFailsTheRunWithItsLine)
{
    InputScript script;
    ASSERT_EQ(script.Parse("\n0 wait Door 3\n"), "");
    InputScript::Actions out;
    // The bound of 10 keeps the test finite even if the wait does not give up.
    for (long frame = 0; frame < 10 && !out.quit; ++frame)
        out = script.Apply(frame);
    EXPECT_TRUE(out.quit);
    EXPECT_EQ(out.error, "InputScript: line 2: waited 3 frames for 'Door'");
}

// With no enemy in the scene the stage counts as cleared at once; a hunt for one more enemy
// has nothing to wait for and gives up.
TEST_F(InputScriptRun, HuntingAllEndsWhenNoEnemyIsLeft)
{
    InputScript script;
    ASSERT_EQ(script.Parse("0 hunt-all 5\n1 quit\n"), "");
    InputScript::Actions out;
    // These are frames 0 to 3, fewer than the 5 the hunt may take, so the quit has to come from
    // the quit line and not from the hunt running out of time.
    for (long frame = 0; frame < 4 && !out.quit; ++frame)
        out = script.Apply(frame);
    EXPECT_TRUE(out.quit);
    EXPECT_EQ(out.error, "");

    InputScript lonely;
    ASSERT_EQ(lonely.Parse("0 hunt 3\n"), "");
    // The quit flag in out is still set from the first script, so this loop has to watch the
    // error, which stays empty until the hunt gives up.
    for (long frame = 0; frame < 10 && out.error.empty(); ++frame)
        out = lonely.Apply(frame);
    EXPECT_NE(out.error.find("waited 3 frames for an enemy to die"), std::string::npos) << out.error;
}

// The quit line is set for frame 1, so a quit at frame 0 has to come from the failed tap.
TEST_F(InputScriptRun, ATapOnNothingFailsTheRun)
{
    InputScript script;
    ASSERT_EQ(script.Parse("0 tap Ghost\n1 quit\n"), "");
    InputScript::Actions out = script.Apply(0);
    EXPECT_TRUE(out.quit);
    EXPECT_EQ(out.error, "InputScript: line 1: nothing shown named 'Ghost' to tap");
}

// Two buttons on a canvas, the second over half of the first, and a hidden panel.
TEST_F(InputScriptRun, ShowCoveredAndApartCheckWhatTheScreenShows)
{
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<RectTransform>()->Stretch();
    auto button = [canvas](const char* name, Vector2 at) {
        GameObject* o = GameObject::Create(name, canvas);
        auto* rt = o->AddComponent<RectTransform>();
        rt->anchoredPosition = at;
        rt->sizeDelta = { 200, 200 };
        o->AddComponent<Image>();
        o->AddComponent<Button>();
        return o;
    };
    button("Low", { 0, 0 });
    button("Far", { 600, 0 });
    GameObject* panel = button("Panel", { 0, 0 });
    panel->SetActive(false);
    // The order matters, because the cases share one scene and show leaves Panel active. Before
    // it, Low can take a tap and the hidden Panel counts as covered. After it, Panel lies over Low
    // at the same place, so covered Low passes and apart fails. Low and Far are apart because
    // their centres are 600 units from each other and each is 200 wide, which leaves a gap of 400.
    const struct {
        const char* line;
        const char* error;
    } cases[] = {
        { "0 covered Low", "InputScript: line 1: 'Low' is not covered: it would take a tap" },
        { "0 covered Panel", "" },
        { "0 apart Low Far", "" },
        { "0 show Panel", "" },
        { "0 covered Low", "" },
        { "0 apart Low Panel", "InputScript: line 1: 'Low' and 'Panel' overlap" },
        { "0 covered Ghost", "InputScript: line 1: nothing named 'Ghost' to check" },
        { "0 show Ghost", "InputScript: line 1: nothing named 'Ghost' to show" },
        { "0 apart Low Ghost", "InputScript: line 1: 'Ghost' is not shown on a canvas" },
    };
    for (const auto& c : cases) {
        // A new script per case starts again at frame 0, with no hold or error left from the case
        // before.
        InputScript script;
        ASSERT_EQ(script.Parse(c.line), "");
        EXPECT_EQ(script.Apply(0).error, c.error) << c.line;
    }
    EXPECT_TRUE(panel->activeSelf());
}

// The frame count after walk-door may be left out. With no hero in the scene the walk fails on its
// first frame and does not wait.
TEST_F(InputScriptRun, ADoorwayWalkWithoutAStageFailsTheRun)
{
    InputScript script;
    ASSERT_EQ(script.Parse("0 walk-door\n"), "");
    EXPECT_EQ(script.Apply(0).error, "InputScript: line 1: the doorway walk: no hero on the stage to walk");
}

// Events with the same frame number take effect in one Apply: key and stick at 0, resize and quit
// at 1. A quit that the script asked for leaves the error empty, which tells it from a failed run.
TEST_F(InputScriptRun, KeysStickResizeAndQuitReachTheLoop)
{
    InputScript script;
    ASSERT_EQ(script.Parse("0 key a down\n0 stick 0.5 -1\n1 resize 640 480\n1 quit\n"), "");
    InputScript::Actions first = script.Apply(0);
    EXPECT_TRUE(Input::GetKey(KeyCode::A));
    EXPECT_FLOAT_EQ(Input::stick().y, -1);
    EXPECT_FALSE(first.quit);
    InputScript::Actions second = script.Apply(1);
    // The size is read through the optional below, so the test has to stop here if there is none.
    ASSERT_TRUE(second.resize);
    EXPECT_EQ(*second.resize, std::make_pair(640, 480));
    EXPECT_TRUE(second.quit);
    EXPECT_TRUE(second.error.empty());
}

// Fingers that record what the script's touches would send through a backend's own input.
struct RecordedFingers final : InputScript::Fingers {
    struct Touched {
        int id;
        Vector2 at;
        TouchPhase phase;
    };
    std::vector<Touched> touches;
    // Stores the call and passes nothing on to Input or the UI, so a click or an engine touch seen
    // by the test would mean that the script went around the fingers.
    void Touch(int id, Vector2 window, TouchPhase phase) override
    {
        touches.push_back({ id, window, phase });
    }
};

// A touch sent through fingers holds the script for SettleFrames. The key is set for frame 0 like
// the tap, but it goes down only at frame SettleFrames + 1.
TEST_F(InputScriptRun, WithFingersTouchesGoThroughThemAndTheScriptWaitsForThemToLand)
{
    Screen::SetSize(1280, 720);
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<RectTransform>()->Stretch();
    GameObject* button = GameObject::Create("Button", canvas);
    auto* rt = button->AddComponent<RectTransform>();
    // The rectangle is centred on the 1280 by 720 screen, so the tap is expected at 640, 360.
    rt->sizeDelta = { 200, 100 };
    button->AddComponent<Image>();
    int clicks = 0;
    button->AddComponent<Button>()->onClick.AddListener([&] { ++clicks; });

    InputScript script;
    RecordedFingers fingers;
    script.SetFingers(&fingers);
    ASSERT_EQ(script.Parse("0 tap Button\n0 key space down\n1 touch 3 10 20 began\n"), "");
    script.Apply(0);
    ASSERT_EQ(fingers.touches.size(), 1u);
    EXPECT_EQ(fingers.touches[0].id, InputScript::TapFinger);
    EXPECT_EQ(fingers.touches[0].phase, TouchPhase::Began);
    EXPECT_FLOAT_EQ(fingers.touches[0].at.x, 640);
    EXPECT_FLOAT_EQ(fingers.touches[0].at.y, 360) << "window pixels from the top left";
    EXPECT_EQ(clicks, 0) << "the tap lands through the backend, not in the engine at once";
    EXPECT_FALSE(Input::GetKey(KeyCode::Space)) << "what follows a touch waits for it to land";

    // The hold delays later events but not the second half of the tap: the finger lifts while the
    // script is still waiting.
    script.Apply(1);
    ASSERT_EQ(fingers.touches.size(), 2u);
    EXPECT_EQ(fingers.touches[1].phase, TouchPhase::Ended) << "the finger lifts at the next frame";
    EXPECT_EQ(fingers.touches[1].at.x, fingers.touches[0].at.x);
    for (long frame = 2; frame <= InputScript::SettleFrames; ++frame)
        script.Apply(frame);
    EXPECT_FALSE(Input::GetKey(KeyCode::Space));
    script.Apply(InputScript::SettleFrames + 1);
    EXPECT_TRUE(Input::GetKey(KeyCode::Space));
    EXPECT_EQ(script.heldFrames(), InputScript::SettleFrames);

    // The touch written for frame 1 is moved on by the hold as well, and the frames up to 19 leave
    // room for it.
    for (long frame = InputScript::SettleFrames + 2; frame < 20; ++frame)
        script.Apply(frame);
    ASSERT_EQ(fingers.touches.size(), 3u);
    EXPECT_EQ(fingers.touches[2].id, 3);
    EXPECT_FLOAT_EQ(fingers.touches[2].at.y, 20);
    EXPECT_EQ(Input::touchCount(), 0) << "nothing reached the engine's touches directly";
}

TEST_F(InputScriptRun, WithFingersATapOnACoveredWidgetFailsTheRun)
{
    Screen::SetSize(1280, 720);
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<RectTransform>()->Stretch();
    // Both images have the same size and place, and Over is made second, so it lies on top. The
    // tap is refused before anything is sent, so not even a Began is recorded.
    for (const char* name : { "Under", "Over" }) {
        GameObject* o = GameObject::Create(name, canvas);
        o->AddComponent<RectTransform>()->sizeDelta = { 200, 100 };
        o->AddComponent<Image>();
    }
    InputScript script;
    RecordedFingers fingers;
    script.SetFingers(&fingers);
    ASSERT_EQ(script.Parse("0 tap Under\n"), "");
    const InputScript::Actions out = script.Apply(0);
    EXPECT_TRUE(out.quit);
    EXPECT_EQ(out.error, "InputScript: line 1: 'Under' is covered; the tap would go elsewhere");
    EXPECT_TRUE(fingers.touches.empty());
}
}
