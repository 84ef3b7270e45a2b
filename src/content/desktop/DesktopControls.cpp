/*
 * Translates keys and gamepad input into the joystick flags and button taps that the on-screen
 * controls already use. Each Update refreshes the key hints, then either walks and casts or, when
 * the attack bar's canvas is not active, lets go of the directions. arrowsHeld and stickFlag
 * remember which flags this component set, so that it can clear them later. AttackButton turns a
 * slot number into a button for the hints as well as for the taps.
 */
#include "content/desktop/DesktopControls.h"

#include "combat/AttackButtons.h"
#include "content/UIBuild.h"
#include "core/Scenes.h"
#include "core/Widgets.h"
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

// An index outside 0 to 7 gives null, so the -1 of a resting stick can be passed in without a
// check of its own.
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

// A press that shows only as down in this frame counts too.
bool HeldOrDown(KeyCode k)
{
    return Input::GetKey(k) || Input::GetKeyDown(k);
}
}

// The attack bar and the potion button must exist by now, since plates are made only here and a
// slot without a button stays without one.
void DesktopControls::Build()
{
    GameObject::Create("DesktopControls")->AddComponent<DesktopControls>();
    // A small plate on the top left corner of each button, shown once a key or a gamepad button
    // was used.
    for (int slot = 0; slot <= PotionSlot; ++slot) {
        GameObject* button = AttackButton(slot);
        if (!button) {
            Log::Warn("DesktopControls: the battle has no button for slot {}; it shows no key", slot);
            continue;
        }
        GameObject* plate = UIBuild::Panel(button, "KeyHint",
            { { 0, 0 }, { 76, 34 }, { 0.12f, 0.9f }, { 0.12f, 0.9f }, { 0.5f, 0.5f } },
            { 0.05f, 0.05f, 0.08f, 0.85f }, "ui/white");
        // The plate must not catch the pointer, as it covers a corner of the button.
        plate->GetComponent<Image>()->raycastTarget = false;
        UIBuild::Label(
            plate, "Text", UIBuild::Layout::Fill(), "", 22, TextAnchor::MiddleCenter, { 1, 0.92f, 0.6f, 1 });
        plate->SetActive(false);
    }
}

// The texts must agree with the table in Cast: JoystickButton2 taps slot 1 and reads "X" here,
// JoystickButton1 taps slot 3 and reads "B".
const char* DesktopControls::KeyHint(int slot, InputDevice device)
{
    static const char* const keys[PotionSlot + 1] = { "Space", "1", "2", "3", "4", "Q" };
    // The gamepad has no button left over for the potion.
    static const char* const pad[PotionSlot + 1] = { "A", "X", "Y", "B", "RB", "" };
    if (slot < 0 || slot > PotionSlot)
        return "";
    if (device == InputDevice::Keyboard)
        return keys[slot];
    if (device == InputDevice::Gamepad)
        return pad[slot];
    return "";
}

// The basic attack button's canvas stands for all the controls; with no bar, no RectTransform or
// no canvas the answer is false.
bool DesktopControls::ControlsShown()
{
    GameObject* bar = AttackButton(0);
    auto* rt = bar ? bar->GetComponent<RectTransform>() : nullptr;
    Canvas* canvas = rt ? rt->GetCanvas() : nullptr;
    return canvas && canvas->isActiveAndEnabled();
}

void DesktopControls::ShowHints()
{
    const InputDevice device = Input::lastDevice();
    const bool keys = device == InputDevice::Keyboard || device == InputDevice::Gamepad;
    for (int slot = 0; slot <= PotionSlot; ++slot) {
        GameObject* button = AttackButton(slot);
        GameObject* plate = button ? button->FindChild("KeyHint") : nullptr;
        if (!plate)
            continue;
        const std::string hint = KeyHint(slot, device);
        // A locked slot has no key to tell.
        auto* b = button->GetComponent<Button>();
        const bool show = keys && !hint.empty() && (!b || b->interactable);
        if (show)
            Widgets::SetText(UIBuild::ButtonLabel(plate), hint);
        if (plate->activeSelf() != show)
            plate->SetActive(show);
    }
}

int DesktopControls::StickSector(Vector2 stick)
{
    if (stick.magnitude() < StickDeadZone)
        return -1;
    // Eight sectors of 45 degrees, the first centred on the right.
    const float deg = std::atan2(stick.y, stick.x) * 180.f / 3.14159265f;
    // lround gives -4 to 4, and adding 8 before the remainder keeps the index from going negative:
    // -135 degrees gives -3, then 5, DownLeft, while 180 and -180 both give 4, Left.
    const int sector = static_cast<int>(std::lround(deg / 45.f) + 8) % 8;
    const int flags[8] = { Right, UpRight, Up, UpLeft, Left, DownLeft, Down, DownRight };
    return flags[sector];
}

GameObject* DesktopControls::AttackButton(int slot)
{
    if (slot == PotionSlot) {
        CharacterControls* stage = CharacterControls::instance;
        return stage && stage->healthPotionButton ? stage->healthPotionButton : GameObject::Find("BtnPotion");
    }
    AttackButtons* bar = AttackButtons::instance;
    if (!bar || slot < 0 || slot > 4)
        return nullptr;
    // Slot 0 has its own image and the skills count from 0, so slot 3 is specialAttack[2].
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
    // The hit at the button's centre may be a child such as its label, so the search climbs the
    // parents; reaching the top without meeting the button means something else is in front.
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

// An open exit panel closes even when an end panel is up; those block only the opening.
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
    ShowHints();
    if (ControlsShown()) {
        Walk();
        Cast();
    } else {
        // Keys held under a panel or over the map walk nowhere.
        ReleaseWalk();
        if (JstPos::instance)
            JstPos::instance->Clear();
    }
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
    // A flag is written only while its arrow is held and once on release, when it takes the
    // letter's state: with W still down, letting go of the up arrow keeps the hero walking up.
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
    // Set again each frame after the arrows, because releasing an arrow above may just have
    // cleared the same direction.
    if (bool* now = FlagOf(*joystick, stickFlag))
        *now = true;
}

// Keys held together each tap their button in the same frame, in the table's order.
void DesktopControls::Cast()
{
    const struct {
        KeyCode key;
        int slot;
    } casts[] = { { KeyCode::Space, 0 }, { KeyCode::Alpha1, 1 }, { KeyCode::Alpha2, 2 },
        { KeyCode::Alpha3, 3 }, { KeyCode::Alpha4, 4 }, { KeyCode::Q, PotionSlot },
        { KeyCode::JoystickButton0, 0 }, { KeyCode::JoystickButton2, 1 }, { KeyCode::JoystickButton3, 2 },
        { KeyCode::JoystickButton1, 3 }, { KeyCode::JoystickButton4, 4 } };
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
    // The order must match the key table in Walk, because arrowsHeld is indexed by both.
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
