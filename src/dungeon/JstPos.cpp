/*
 * Turns trigger contacts and key presses into eight direction flags that other code can read
 * through the shared instance. Enter and stay contacts raise the flag whose zone tag matches, and
 * exit contacts lower it. Each Update then copies the diagonal flags to the highlights and, on two
 * platforms, lets keys write the straight flags.
 */
#include "dungeon/JstPos.h"

#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Physics2D.h"
#include "platform/Platform.h"
#include "platform/ProcessState.h"
#include "platform/UI.h"

JstPos::Statics JstPos::statics;
// The reset assigns into the same object, so the public reference named instance stays bound to it
// and reads null afterwards.
const bool JstPos::resetRegistered = ProcessState::Register("JstPos", [] { statics = {}; });
const std::array<std::string, 8> JstPos::ZoneTags { "Left", "Right", "Up", "Down", "UpLeft", "DownLeft",
    "DownRight", "UpRight" };

namespace {
}

void JstPos::Start()
{
    instance = this;
}

void JstPos::OnDestroy()
{
    if (instance == this)
        instance = nullptr;
}

std::array<bool, 8> JstPos::Flags() const
{
    return { directionLeft, directionRight, directionUp, directionDown, directionUpLeft, directionDownLeft,
        directionDownRight, directionUpRight };
}

void JstPos::SetZone(const std::string& tag, bool on)
{
    // Must keep the order of ZoneTags, because the index of the matching tag picks the flag.
    bool* flags[8] = { &directionLeft, &directionRight, &directionUp, &directionDown, &directionUpLeft,
        &directionDownLeft, &directionDownRight, &directionUpRight };
    for (size_t i = 0; i < ZoneTags.size(); ++i)
        if (ZoneTags[i] == tag)
            *flags[i] = on;
}

void JstPos::Clear()
{
    for (const auto& t : ZoneTags)
        SetZone(t, false);
}

void JstPos::OnTriggerEnter2D(Collider2D& other)
{
    SetZone(other.gameObject()->tag, true);
}
void JstPos::OnTriggerStay2D(Collider2D& other)
{
    // Repeating the set during contact brings a flag back after Clear while the knob still
    // overlaps the zone.
    SetZone(other.gameObject()->tag, true);
}
void JstPos::OnTriggerExit2D(Collider2D& other)
{
    SetZone(other.gameObject()->tag, false);
}

void JstPos::Update()
{
    // This order follows backDirection and differs from that of Flags.
    const bool diagonals[4] = { directionDownLeft, directionDownRight, directionUpLeft, directionUpRight };
    for (size_t i = 0; i < 4; ++i)
        if (backDirection[i])
            backDirection[i]->gameObject()->SetActive(diagonals[i]);
    const auto kind = Platform::platform();
    if (kind != Platform::Kind::WindowsEditor && kind != Platform::Kind::WebGLPlayer)
        return;
    const struct {
        KeyCode key;
        bool* flag;
    } keys[4] = { { KeyCode::W, &directionUp }, { KeyCode::A, &directionLeft },
        { KeyCode::S, &directionDown }, { KeyCode::D, &directionRight } };
    // Only key edges write the flags, so a key held through Clear does not raise its flag again
    // until pressed anew.
    for (const auto& k : keys) {
        if (Input::GetKeyDown(k.key))
            *k.flag = true;
        if (Input::GetKeyUp(k.key))
            *k.flag = false;
    }
}
