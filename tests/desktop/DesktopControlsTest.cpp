/*
 * Feeds simulated keys, gamepad buttons and stick positions to DesktopControls and checks what
 * they cause: joystick flags, attack button taps, the exit panel and the map view. The fixture
 * builds a small battle scene once per test. A test then changes the input state and runs a frame,
 * in which the controls read it, before looking at the result. The mapping from stick to direction
 * is checked on its own, without a scene.
 */
#include "content/desktop/DesktopControls.h"

#include "combat/AttackButtons.h"
#include "content/UIBuild.h"
#include "dungeon/CameraFollow2D.h"
#include "dungeon/CharacterControls.h"
#include "dungeon/JstPos.h"

#include "EngineTest.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Rendering.h"
#include "platform/UI.h"

#include <array>

using UIBuild::Layout;

namespace {
// The values are used directly as indices into JstPos::Flags() and compared with what StickSector
// returns, so their order must match both.
enum Flag { Left = 0, Right, Up, Down, UpLeft, DownLeft, DownRight, UpRight };

// The pieces of a battle screen the controls steer: the joystick reader, an attack bar of five
// buttons that count their taps, the stage controller's exit panel and the camera's map switch.
class DesktopControlsTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // Set before any component exists, so nothing in the scene starts up under another
        // platform kind.
        Platform::SetKind(Platform::Kind::WindowsEditor);
        canvas = UIBuild::SceneCanvas();

        GameObject* bar = UIBuild::Rect(canvas, "AttackBar", Layout::Anchored(1, 0, -300, 280, 520, 520));
        // The bar stays inactive while its component is added and the image fields are filled, and
        // is switched on only when complete. The stage object below follows the same order.
        bar->SetActive(false);
        auto* buttons = bar->AddComponent<AttackButtons>();
        for (int slot = 0; slot < 5; ++slot) {
            // The handler takes slot by value because it runs long after the loop variable is
            // gone. Centres lie 100 apart from -200 to 200, which leaves gaps of 10 between
            // buttons 90 wide.
            Button* b = UIBuild::MakeButton(bar, "Slot" + std::to_string(slot),
                Layout::At(-200 + 100.f * slot, 0, 90, 90), "",
                [this, slot] { ++taps[static_cast<size_t>(slot)]; });
            Image* img = b->GetComponent<Image>();
            // Slot 0 is the default attack; slots 1 to 4 go to specialAttack[0] to
            // specialAttack[3].
            if (slot == 0)
                buttons->defaultAttackBG = img;
            else
                buttons->specialAttack[static_cast<size_t>(slot - 1)] = img;
        }
        bar->SetActive(true);

        GameObject* knob = GameObject::Create("JoystickKnob");
        joystick = knob->AddComponent<JstPos>();

        GameObject* stage = GameObject::Create("CharacterControls");
        stage->SetActive(false);
        controls = stage->AddComponent<CharacterControls>();
        controls->exitPanel = UIBuild::Panel(canvas, "PanelExit", Layout::At(0, 0, 900, 620));
        controls->PanelWin = UIBuild::Panel(canvas, "PanelWin", Layout::At(0, 0, 900, 620));
        stage->SetActive(true);

        GameObject* cam = GameObject::Create("Main Camera");
        cam->tag = "MainCamera";
        cam->AddComponent<Camera>()->orthographicSize = 5;
        cam->AddComponent<CameraFollow2D>();

        GameObject::Create("DesktopControls")->AddComponent<DesktopControls>();
        // One frame without input lets the new components run before a test presses anything.
        Frame();
    }

    // The input state is global, so a key left down or a tilted stick would carry over into the
    // next test.
    void TearDown() override
    {
        Input::Reset();
        EngineTest::TearDown();
    }

    // One frame of input: the keys go down (or up) before the frame and their edges clear after.
    void Frame()
    {
        Tick();
        Input::EndFrame();
    }
    // The key stays down through later frames until Release is called for it.
    void Press(KeyCode k)
    {
        Input::SetKey(k, true);
        Frame();
    }
    void Release(KeyCode k)
    {
        Input::SetKey(k, false);
        Frame();
    }
    // Takes a direction from 0 to 7; the -1 that StickSector gives at rest would become a huge
    // index in the cast.
    bool FlagSet(int flag) const { return joystick->Flags()[static_cast<size_t>(flag)]; }
    // Lets a test show that no second direction is on beside the expected one.
    int FlagsSet() const
    {
        int n = 0;
        for (bool f : joystick->Flags())
            n += f ? 1 : 0;
        return n;
    }

    GameObject* canvas { nullptr };
    JstPos* joystick { nullptr };
    CharacterControls* controls { nullptr };
    std::array<int, 5> taps {};
};

// StickSector is static, so no fixture is needed. Eight equal sectors meet 22.5 degrees off each
// axis, between the 18 and 30 degree rows. The stick at (0.2, 0.1) is only about 0.22 from the
// centre and counts as resting, which gives -1.
TEST(DesktopControlsStick, EightSectorsAroundARestingCentre)
{
    const struct {
        Vector2 stick;
        int flag;
    } cases[] = {
        { { 1, 0 }, Right },
        { { 0, 1 }, Up },
        { { -1, 0 }, Left },
        { { 0, -1 }, Down },
        { { 0.7f, 0.7f }, UpRight },
        { { -0.7f, 0.7f }, UpLeft },
        { { -0.7f, -0.7f }, DownLeft },
        { { 0.7f, -0.7f }, DownRight },
        // 18 degrees off the axis is still straight; 30 degrees is already the diagonal.
        { { 0.95f, 0.31f }, Right },
        { { 0.87f, 0.5f }, UpRight },
        { { 0.2f, 0.1f }, -1 },
        { { 0, 0 }, -1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(DesktopControls::StickSector(c.stick), c.flag) << c.stick.x << ", " << c.stick.y;
}

TEST_F(DesktopControlsTest, ArrowKeysWalkLikeTheLetterKeys)
{
    const struct {
        KeyCode arrow;
        int flag;
    } arrows[] = { { KeyCode::UpArrow, Up }, { KeyCode::DownArrow, Down }, { KeyCode::LeftArrow, Left },
        { KeyCode::RightArrow, Right } };
    for (const auto& a : arrows) {
        Press(a.arrow);
        EXPECT_TRUE(FlagSet(a.flag));
        EXPECT_EQ(FlagsSet(), 1);
        // The edge of the press was cleared after the last frame, so only the held state can keep
        // the flag on here.
        Frame();
        EXPECT_TRUE(FlagSet(a.flag)) << "held, the arrow keeps walking";
        Release(a.arrow);
        EXPECT_EQ(FlagsSet(), 0);
    }
    // Two arrows walk diagonally, as W and A do.
    Input::SetKey(KeyCode::UpArrow, true);
    // Press runs the frame, so both arrows are down when the controls read them.
    Press(KeyCode::LeftArrow);
    EXPECT_TRUE(FlagSet(Up));
    EXPECT_TRUE(FlagSet(Left));
}

TEST_F(DesktopControlsTest, LettingGoOfAnArrowKeepsTheLetterKeyOfTheSameDirection)
{
    // W and the up arrow share the Up flag. Releasing one may not clear it while the other is
    // down, so it falls only at the second release.
    Input::SetKey(KeyCode::W, true);
    Press(KeyCode::UpArrow);
    Release(KeyCode::UpArrow);
    EXPECT_TRUE(FlagSet(Up)) << "W is still held";
    Release(KeyCode::W);
    EXPECT_FALSE(FlagSet(Up));
}

TEST_F(DesktopControlsTest, TheStickWalksInOneDirectionAtATime)
{
    Input::SetStick({ 1, 0 });
    Frame();
    EXPECT_TRUE(FlagSet(Right));
    // The stick moves on without passing the centre, so Right has to be cleared in the same frame
    // that sets UpRight.
    Input::SetStick({ 0.7f, 0.7f });
    Frame();
    EXPECT_TRUE(FlagSet(UpRight));
    EXPECT_EQ(FlagsSet(), 1) << "the sector it left is let go";
    // A small tilt is enough to stop walking; the stick need not return to exactly zero.
    Input::SetStick({ 0.1f, 0 });
    Frame();
    EXPECT_EQ(FlagsSet(), 0);
}

TEST_F(DesktopControlsTest, KeysAndGamepadButtonsTapTheirAttackButton)
{
    // The gamepad buttons do not follow slot order: button 1 taps slot 3, while buttons 2 and 3
    // tap slots 1 and 2.
    const struct {
        KeyCode key;
        int slot;
    } cases[] = {
        { KeyCode::Space, 0 },
        { KeyCode::Alpha1, 1 },
        { KeyCode::Alpha2, 2 },
        { KeyCode::Alpha3, 3 },
        { KeyCode::Alpha4, 4 },
        { KeyCode::JoystickButton0, 0 },
        { KeyCode::JoystickButton2, 1 },
        { KeyCode::JoystickButton3, 2 },
        { KeyCode::JoystickButton1, 3 },
        { KeyCode::JoystickButton4, 4 },
    };
    for (const auto& c : cases) {
        // Counts start again for each key. Comparing the whole array then proves one tap on the
        // right slot and none on the others, with the release adding nothing.
        taps = {};
        Press(c.key);
        Release(c.key);
        std::array<int, 5> expected {};
        expected[static_cast<size_t>(c.slot)] = 1;
        EXPECT_EQ(taps, expected) << "key " << static_cast<int>(c.key);
    }
}

TEST_F(DesktopControlsTest, NoTapGoesThroughALockedButtonOrAPanelOverTheBar)
{
    auto* skill = DesktopControls::AttackButton(1)->GetComponent<Button>();
    skill->interactable = false;
    Press(KeyCode::Alpha1);
    Release(KeyCode::Alpha1);
    EXPECT_EQ(taps[1], 0) << "a locked slot stays locked for the keys";
    skill->interactable = true;

    int panelTaps = 0;
    // Added to the canvas after the bar and filling it, this button lies over all the attack
    // buttons.
    UIBuild::MakeButton(canvas, "Cover", Layout::Fill(), "", [&panelTaps] { ++panelTaps; });
    Press(KeyCode::Space);
    Release(KeyCode::Space);
    EXPECT_EQ(taps[0], 0);
    EXPECT_EQ(panelTaps, 0) << "the key must not press whatever lies on top";
}

TEST_F(DesktopControlsTest, EscapeOpensAndClosesTheExitConfirmation)
{
    // The key toggles the panel, so the steps below only make sense if it starts hidden.
    ASSERT_FALSE(controls->exitPanel->activeInHierarchy());
    Press(KeyCode::Escape);
    EXPECT_TRUE(controls->exitPanel->activeInHierarchy());
    // The key is let go first so that the second Escape counts as a new press.
    Release(KeyCode::Escape);
    Press(KeyCode::Escape);
    EXPECT_FALSE(controls->exitPanel->activeInHierarchy());
    Release(KeyCode::Escape);
    // The gamepad's Start does the same; over the win panel there is nothing to confirm.
    controls->PanelWin->SetActive(true);
    Press(KeyCode::JoystickButton5);
    EXPECT_FALSE(controls->exitPanel->activeInHierarchy());
}

TEST_F(DesktopControlsTest, MTogglesTheMapView)
{
    // This flag is static and could outlive a test; if it started out true, the first M would
    // switch the map off.
    ASSERT_FALSE(CameraFollow2D::isLargeSize);
    Press(KeyCode::M);
    EXPECT_TRUE(CameraFollow2D::isLargeSize);
    EXPECT_FLOAT_EQ(Camera::main()->orthographicSize, CameraFollow2D::LargeSize);
    Release(KeyCode::M);
    Press(KeyCode::M);
    EXPECT_FALSE(CameraFollow2D::isLargeSize);
}

TEST_F(DesktopControlsTest, KeysTypedIntoATextFieldAreNotCommands)
{
    auto* field = UIBuild::MakeInput(
        canvas, "Name", Layout::At(0, 400, 600, 90), "Name", InputField::ContentType::Standard);
    // The tap gives the field the focus, and that alone separates this case from the tests where M
    // and Space act.
    EventSystem::Tap(field->gameObject());
    ASSERT_EQ(EventSystem::Focused(), field->gameObject());
    // Both keys are left down at the end; TearDown resets them.
    Press(KeyCode::M);
    Press(KeyCode::Space);
    EXPECT_FALSE(CameraFollow2D::isLargeSize);
    EXPECT_EQ(taps[0], 0);
}
}
