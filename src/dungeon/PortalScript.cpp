/*
 * Tracks whether the player stands in the portal and swaps the two exit button icons to match.
 * Enter, stay and exit contacts all pass through ShowIcons, which keeps the shared flag and the
 * icons in step.
 */
#include "dungeon/PortalScript.h"

#include "dungeon/CharacterControls.h"

#include "platform/GameObject.h"
#include "platform/Physics2D.h"
#include "platform/ProcessState.h"

PortalScript::Statics PortalScript::statics;
const bool PortalScript::resetRegistered = ProcessState::Register("PortalScript", [] { statics = {}; });

namespace {
bool IsPlayer(Collider2D& other)
{
    // Only the player's body is tagged; its facing boxes are untagged children.
    return other.gameObject()->CompareTag("Player");
}
}

void PortalScript::Awake()
{
    instance = this;
}

void PortalScript::OnDestroy()
{
    // A newer portal may already have taken the slot, and destroying the old one must not clear
    // it.
    if (instance == this)
        instance = nullptr;
}

void PortalScript::Start()
{
    const Vector3 p = transform().position();
    transform().SetPosition(Vector3 { p.x, p.y, Depth });
}

void PortalScript::ShowIcons(bool inPortal)
{
    // Set before the controls are looked up, so the flag stays right even when there are no icons
    // to switch.
    isInPortal = inPortal;
    CharacterControls* controls = CharacterControls::instance;
    if (!controls)
        return;
    if (controls->buttonExitIcon[0])
        controls->buttonExitIcon[0]->SetActive(inPortal);
    if (controls->buttonExitIcon[1])
        controls->buttonExitIcon[1]->SetActive(!inPortal);
}

void PortalScript::OnTriggerEnter2D(Collider2D& other)
{
    if (IsPlayer(other))
        ShowIcons(true);
}

void PortalScript::OnTriggerStay2D(Collider2D& other)
{
    if (IsPlayer(other))
        ShowIcons(true);
}

void PortalScript::OnTriggerExit2D(Collider2D& other)
{
    if (IsPlayer(other))
        ShowIcons(false);
}
