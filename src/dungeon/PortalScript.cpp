#include "dungeon/PortalScript.h"

#include "dungeon/CharacterControls.h"

#include "GameObject.h"
#include "Physics2D.h"
#include "ProcessState.h"

bool PortalScript::isInPortal { false };

namespace {
const bool registered = ProcessState::Register("PortalScript", [] { PortalScript::isInPortal = false; });

bool IsPlayer(Collider2D& other)
{
    GameObject* o = other.attachedRigidbody() ? other.attachedRigidbody()->gameObject() : other.gameObject();
    return o && o->CompareTag("Player");
}
}

void PortalScript::Start()
{
    const Vector3 p = transform().position();
    transform().SetPosition(Vector3 { p.x, p.y, Depth });
}

void PortalScript::ShowIcons(bool inPortal)
{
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
    if (!IsPlayer(other))
        return;
    // The player has several colliders (its body and the facing boxes that switch as it turns);
    // it has left only when none of them touches the portal any more.
    GameObject* player = other.attachedRigidbody() ? other.attachedRigidbody()->gameObject() : other.gameObject();
    for (Collider2D* own : gameObject()->GetComponents<Collider2D>())
        for (Collider2D* c : player->GetComponentsInChildren<Collider2D>())
            if (c != &other && c->isActiveAndEnabled() && own->isActiveAndEnabled() && own->Overlaps(*c))
                return;
    ShowIcons(false);
}
