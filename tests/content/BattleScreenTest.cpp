// The installed battle screen's layers: what the map view and a stage's answer leave drawn and
// able to take a tap.
#include "EngineTest.h"

#include "combat/ActiveSpellManager.h"
#include "combat/AttackButtons.h"
#include "content/InstallContent.h"
#include "content/battle/AttackBarMarks.h"
#include "content/battle/BattleScreen.h"
#include "content/desktop/DesktopControls.h"
#include "core/GameState.h"
#include "core/Scenes.h"
#include "core/Tutorial.h"
#include "dungeon/CameraFollow2D.h"
#include "dungeon/CharacterControls.h"
#include "flow/GameManager.h"

#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/SceneManager.h"
#include "platform/Translation.h"
#include "platform/UI.h"

#include <cmath>

#include <gtest/gtest.h>

namespace {
class BattleScreenTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        InstallContent();
        Tutorial::isOverTut = true;
        Tutorial::isOverTutBattle = true;
        SceneManager::LoadSceneImmediate(Scenes::Boot);
        ASSERT_TRUE(TickUntil([] { return SceneManager::ActiveSceneName() == Scenes::Hub; }, 10));
        GameManager::StartBattle(false);
        ASSERT_TRUE(TickUntil([] { return SceneManager::ActiveSceneName() == Scenes::SampleScene; }, 10));
        Tick(2);
        ASSERT_TRUE(CharacterControls::instance);
        ASSERT_TRUE(CameraFollow2D::_internal);
    }

    // Whether the root canvas of that name is drawn.
    static bool Drawn(const char* canvas)
    {
        for (Canvas* c : GameObject::FindObjectsOfType<Canvas>(true))
            if (c->gameObject()->name == canvas && !c->gameObject()->parent())
                return c->isActiveAndEnabled();
        ADD_FAILURE() << "the battle has no canvas " << canvas;
        return false;
    }

    // Whether a tap at the widget's centre would reach it.
    static bool TakesTap(const char* name)
    {
        GameObject* target = GameObject::Find(name);
        if (!target)
            return false;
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
    for (const char* covered : { "ButtonAttack", "ButtonMap", "BtnSettings" })
        EXPECT_FALSE(TakesTap(covered)) << covered << " under the exit confirmation";
    EXPECT_TRUE(TakesTap("ButtonNo"));
    EventSystem::Tap(GameObject::Find("ButtonNo"));
    Tick(2);
    EXPECT_FALSE(GameObject::Find("AnswerShade"));
    EXPECT_TRUE(Drawn("CanvasControls"));
    EXPECT_TRUE(TakesTap("ButtonAttack"));
}

namespace {
// A widget's rectangle in its canvas, or an empty one at the origin.
Rect CanvasRectOf(GameObject* o)
{
    auto* rt = o ? o->GetComponent<RectTransform>() : nullptr;
    return rt ? rt->CanvasRect() : Rect {};
}

bool Shown(GameObject* o)
{
    return o && o->activeInHierarchy();
}

// Whether a rectangle reaches into the circle a square button's box holds (its ring).
bool ReachesCircle(const Rect& r, const Rect& button)
{
    const float cx = button.x + button.width / 2, cy = button.y + button.height / 2;
    const float radius = std::min(button.width, button.height) / 2;
    const float nx = std::clamp(cx, r.x, r.x + r.width), ny = std::clamp(cy, r.y, r.y + r.height);
    return std::hypot(nx - cx, ny - cy) < radius;
}

// Every slot open and holding a skill, so that each button shows its key.
void FillTheBar()
{
    GameState::lvlMax = 10;
    for (size_t slot = 1; slot <= 4; ++slot)
        ActiveSpellManager::skillId[slot] = static_cast<int>(slot);
    AttackButtons::instance->SetColorSkillButton();
}
}

TEST_F(BattleScreenTest, EmptyAndLockedSkillSlotsReadAsSuchAndTakeNoPress)
{
    // The second slot opens at level 2: locked at level 1, empty or holding a skill above it.
    const struct {
        const char* what;
        int level;
        int skill;
        AttackBarMarks::Slot state;
    } cases[] = {
        { "locked", 1, 2, AttackBarMarks::Slot::Locked },
        { "empty", 3, 0, AttackBarMarks::Slot::Empty },
        { "holding a skill", 3, 2, AttackBarMarks::Slot::Ready },
    };
    GameObject* button = GameObject::Find("ButtonSkill2");
    ASSERT_TRUE(button);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameState::lvlMax = c.level;
        ActiveSpellManager::skillId[2] = c.skill;
        AttackButtons::instance->SetColorSkillButton();
        Tick(2);
        EXPECT_EQ(AttackBarMarks::StateOf(2), c.state);
        const bool ready = c.state == AttackBarMarks::Slot::Ready;
        EXPECT_EQ(Shown(button->FindChild("Lock")), c.state == AttackBarMarks::Slot::Locked)
            << "the hub's padlock on a locked slot, and only there";
        EXPECT_EQ(button->GetComponent<Button>()->interactable, ready) << "only a skill takes a press";
        EXPECT_EQ(button->GetComponent<Image>()->color.a < 1, !ready) << "a slot without a skill is dimmed";
        // The slot keeps its touch target whatever it holds.
        const Rect r = CanvasRectOf(button);
        EXPECT_GE(std::min(r.width, r.height), 48.f);
        const int before = ActiveSpellManager::instance->isInAction ? 1 : 0;
        if (!ready) {
            EventSystem::Tap(button);
            Tick(1);
            EXPECT_EQ(ActiveSpellManager::instance->isInAction ? 1 : 0, before) << "a tap cast nothing";
        }
    }
}

TEST_F(BattleScreenTest, ASkillCoolingDownCountsItsSecondsLeft)
{
    const struct {
        float fill;
        float cooldown;
        const char* shown;
    } cases[] = { { 1, 8, "" }, { 0, 8, "8" }, { 0.5f, 8, "4" }, { 0.49f, 8, "5" }, { 0.99f, 8, "1" },
        { 0, 0, "" }, { -0.2f, 3, "3" } };
    for (const auto& c : cases)
        EXPECT_EQ(AttackBarMarks::CountdownText(c.fill, c.cooldown), c.shown)
            << c.fill << " of " << c.cooldown;

    FillTheBar();
    Tick(2);
    GameObject* disc = GameObject::Find("ButtonSkill1")->FindChild("Cooldown");
    ASSERT_TRUE(disc);
    EXPECT_FALSE(Shown(disc)) << "a ready skill shows no number";
    AttackButtons::instance->specialAttack[0]->fillAmount = 0;
    AttackButtons::fillButton[0] = 8;
    Tick(1);
    ASSERT_TRUE(Shown(disc));
    EXPECT_EQ(disc->FindChild("Seconds")->GetComponent<Text>()->text, "8");
}

TEST_F(BattleScreenTest, KeyCapsLieOutsideTheirButtonsAndClearOfEveryOtherControl)
{
    FillTheBar();
    GameObject* controls = BattleScreen::LayerCanvas(UILayer::Controls);
    const Rect window = CanvasRectOf(controls);
    for (KeyCode key : { KeyCode::D, KeyCode::JoystickButton0 }) {
        const bool pad = key == KeyCode::JoystickButton0;
        SCOPED_TRACE(pad ? "gamepad" : "keyboard");
        // A press the stage ignores (D walks, the pad's A taps the basic attack) sets the device.
        Input::SetKey(key, true);
        Tick(1);
        Input::EndFrame();
        Input::SetKey(key, false);
        Tick(2);
        Input::EndFrame();
        std::vector<Rect> caps;
        for (int slot = 0; slot <= DesktopControls::PotionSlot; ++slot) {
            if (pad && slot == DesktopControls::PotionSlot)
                continue;
            SCOPED_TRACE(slot);
            GameObject* button = DesktopControls::AttackButton(slot);
            ASSERT_TRUE(button);
            GameObject* cap = button->FindChild("KeyHint");
            ASSERT_TRUE(Shown(cap)) << "each button shows its key";
            const Rect r = CanvasRectOf(cap);
            EXPECT_TRUE(r.x >= window.x && r.y >= window.y && r.x + r.width <= window.x + window.width
                && r.y + r.height <= window.y + window.height)
                << "inside the window";
            EXPECT_FALSE(ReachesCircle(r, CanvasRectOf(button))) << "off its own button's ring";
            for (const std::string& name : BattleScreen::ControlNames()) {
                GameObject* other = controls->FindChild(name);
                if (other && other != button && name != "Joystick") {
                    EXPECT_FALSE(r.Overlaps(CanvasRectOf(other))) << "on " << name;
                }
            }
            for (const Rect& c : caps)
                EXPECT_FALSE(r.Overlaps(c)) << "on another key cap";
            caps.push_back(r);
        }
    }
}

TEST_F(BattleScreenTest, TheGamepadsXCapReadsXAndCloseButtonsKeepTheirSign)
{
    FillTheBar();
    Input::SetKey(KeyCode::JoystickButton2, true);
    Tick(1);
    Input::EndFrame();
    Input::SetKey(KeyCode::JoystickButton2, false);
    Tick(2);
    GameObject* cap = DesktopControls::AttackButton(1)->FindChild("KeyHint");
    ASSERT_TRUE(Shown(cap));
    const std::string text = cap->FindChild("Text")->GetComponent<Text>()->text;
    // The close buttons' label, wherever the battle has one.
    int closeButtons = 0;
    for (Text* t : GameObject::FindObjectsOfType<Text>(true))
        closeButtons += t->text == "X";
    EXPECT_GT(closeButtons, 0) << "the battle's panels have close buttons";
    for (const std::string language : { "en", "ru" }) {
        SCOPED_TRACE(language);
        EXPECT_EQ(Translation::Translate(text, language).text, "X");
        EXPECT_EQ(
            Translation::Translate(DesktopControls::KeyHint(1, InputDevice::Gamepad), language).text, "X");
        EXPECT_EQ(Translation::Translate("X", language).text, "×") << "a close button still reads its sign";
    }
}
