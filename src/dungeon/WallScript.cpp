#include "dungeon/WallScript.h"

#include "dungeon/MapTile.h"
#include "platform/GameObject.h"
#include "platform/Physics2D.h"
#include "platform/ProcessState.h"

WallScript::Statics WallScript::statics;
const bool WallScript::resetRegistered = ProcessState::Register("WallScript", [] { statics = {}; });

void WallScript::Awake()
{
    GameObject* self = gameObject();
    Vector3 p = transform().position();
    if (self->CompareTag("Corner"))
        p.z = kCornerDepth;
    else if (self->CompareTag("Floor"))
        p.z = kFloorDepth;
    else if (self->CompareTag("Door"))
        p.z = kDoorDepth;
    else
        return;
    transform().SetPosition(p);
}

void WallScript::Start()
{
    if (num == 0)
        return;
    // Start runs on the frame after the build, when numFloor holds the whole count.
    const int last = MapTile::numFloor;
    if (num == last - kGoalCentreFromLast)
        posCenter = transform().position();
    else if (posCenter.x == 0 && num == last - kBelowGoalCentreFromLast)
        posCenter = transform().position();
}

void WallScript::OnTriggerEnter2D(Collider2D& other)
{
    // Crossing corridors can leave a wall on a door's cell; the door takes it away so that
    // nothing blocks the doorway.
    if (!gameObject()->CompareTag("Door") || !other.gameObject()->CompareTag("Wall"))
        return;
    if (auto* box = other.gameObject()->GetComponent<BoxCollider2D>())
        box->SetEnabled(false);
    if (auto* own = gameObject()->GetComponent<Collider2D>())
        own->SetEnabled(false);
}
