#include "content/desktop/DesktopControls.h"

#include "combat/AttackButtons.h"
#include "core/Scenes.h"
#include "dungeon/CameraFollow2D.h"
#include "dungeon/CharacterControls.h"
#include "dungeon/JstPos.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/SceneManager.h"
#include "platform/UI.h"

#include <cmath>

namespace {
// Joystick flag indices, in the reader's order.
enum Flag { Left = 0, Right, Up, Down, UpLeft, DownLeft, DownRight, UpRight };

bool* FlagOf(JstPos& j, int flag)
{
    bool* flags[8] = { &j.directionLeft, &j.directionRight, &j.directionUp, &j.directionDown,
        &j.directionUpLeft, &j.directionDownLeft, &j.directionDownRight, &j.directionUpRight };
    return flag >= 0 && flag < 8 ? flags[flag] : nullptr;
}

bool Shown(GameObject* o)
{
    return o && o->activeInHierarchy();
}

bool HeldOrDown(KeyCode k)
{
    return Input::GetKey(k) || Input::GetKeyDown(k);
}
}

void DesktopControls::Build()
{
    GameObject::Create("DesktopControls")->AddComponent<DesktopControls>();
}

int DesktopControls::StickSector(Vector2 stick)
{
    if (stick.magnitude() < StickDeadZone)
        return -1;
    // Eight sectors of 45 degrees, the first centred on the right.
    const float deg = std::atan2(stick.y, stick.x) * 180.f / 3.14159265f;
    const int sector = static_cast<int>(std::lround(deg / 45.f) + 8) % 8;
    const int flags[8] = { Right, UpRight, Up, UpLeft, Left, DownLeft, Down, DownRight };
    return flags[sector];
}

GameObject* DesktopControls::AttackButton(int slot)
{
    AttackButtons* bar = AttackButtons::instance;
    if (!bar || slot < 0 || slot > 4)
        return nullptr;
    Image* image = slot == 0 ? bar->defaultAttackBG : bar->specialAttack[static_cast<size_t>(slot - 1)];
    return image ? image->gameObject() : nullptr;
}

bool DesktopControls::PressAttack(int slot)
{
    GameObject* button = AttackButton(slot);
    if (!Shown(button))
        return false;
    // A key must not tap whatever panel lies over the bar.
    bool onTarget = false;
    for (GameObject* o = EventSystem::Raycast(EventSystem::ScreenCenter(button)); o && !onTarget;
         o = o->parent())
        onTarget = o == button;
    if (!onTarget)
        return false;
    auto* b = button->GetComponent<Button>();
    if (b && !b->IsPressable())
        return false;
    return EventSystem::Tap(button);
}

void DesktopControls::ToggleExitPanel()
{
    CharacterControls* stage = CharacterControls::instance;
    if (!stage || !stage->exitPanel)
        return;
    if (Shown(stage->exitPanel)) {
        stage->exitPanel->SetActive(false);
        return;
    }
    // The stage's end panels already offer their own way out.
    for (GameObject* p : { stage->PanelWin, stage->PanelNextStage, stage->PanelLose })
        if (Shown(p))
            return;
    stage->OpenExitPanel();
}

void DesktopControls::ToggleMap()
{
    if (CameraFollow2D::_internal)
        CameraFollow2D::_internal->SetSize();
}

void DesktopControls::Update()
{
    // Keys typed into a text field are text, not commands.
    if (EventSystem::Focused())
        return;
    Walk();
    Cast();
    if (Input::GetKeyDown(KeyCode::Escape) || Input::GetKeyDown(KeyCode::JoystickButton5))
        ToggleExitPanel();
    if (Input::GetKeyDown(KeyCode::M))
        ToggleMap();
}

void DesktopControls::Walk()
{
    JstPos* joystick = JstPos::instance;
    if (!joystick)
        return;
    // Arrow keys share the flags with W, A, S and D, which the joystick reader handles itself.
    const struct {
        KeyCode arrow;
        KeyCode letter;
        int flag;
    } keys[4] = { { KeyCode::UpArrow, KeyCode::W, Up }, { KeyCode::LeftArrow, KeyCode::A, Left },
        { KeyCode::DownArrow, KeyCode::S, Down }, { KeyCode::RightArrow, KeyCode::D, Right } };
    for (size_t i = 0; i < 4; ++i) {
        const bool held = HeldOrDown(keys[i].arrow);
        if (held)
            *FlagOf(*joystick, keys[i].flag) = true;
        else if (arrowsHeld[i])
            *FlagOf(*joystick, keys[i].flag) = Input::GetKey(keys[i].letter);
        arrowsHeld[i] = held;
    }
    const int sector = StickSector(Input::stick());
    if (sector != stickFlag) {
        if (bool* old = FlagOf(*joystick, stickFlag))
            *old = false;
        stickFlag = sector;
    }
    if (bool* now = FlagOf(*joystick, stickFlag))
        *now = true;
}

void DesktopControls::Cast()
{
    const struct {
        KeyCode key;
        int slot;
    } casts[] = { { KeyCode::Space, 0 }, { KeyCode::Alpha1, 1 }, { KeyCode::Alpha2, 2 },
        { KeyCode::Alpha3, 3 }, { KeyCode::Alpha4, 4 }, { KeyCode::JoystickButton0, 0 },
        { KeyCode::JoystickButton2, 1 }, { KeyCode::JoystickButton3, 2 }, { KeyCode::JoystickButton1, 3 },
        { KeyCode::JoystickButton4, 4 } };
    // A held key casts again as soon as its button is ready, as a finger tapping along would.
    for (const auto& c : casts)
        if (HeldOrDown(c.key))
            PressAttack(c.slot);
}

void DesktopControls::ReleaseWalk()
{
    JstPos* joystick = JstPos::instance;
    if (!joystick)
        return;
    const int flags[4] = { Up, Left, Down, Right };
    for (size_t i = 0; i < 4; ++i)
        if (arrowsHeld[i])
            *FlagOf(*joystick, flags[i]) = false;
    if (bool* f = FlagOf(*joystick, stickFlag))
        *f = false;
    arrowsHeld = {};
    stickFlag = -1;
}

void DesktopControls::OnDisable()
{
    ReleaseWalk();
}
