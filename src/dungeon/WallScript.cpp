#include "dungeon/WallScript.h"

#include "dungeon/MapTile.h"
#include "platform/GameObject.h"
#include "platform/Physics2D.h"
#include "platform/ProcessState.h"
#include "platform/Rendering.h"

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
    // Start runs on the frame after the build, when numFloor holds the whole count. A room's
    // floor takes its cells in build order, as their own objects would have started.
    const int last = MapTile::numFloor;
    auto consider = [last](int n, Vector3 at) {
        if (n == last - kGoalCentreFromLast)
            posCenter = at;
        else if (posCenter.x == 0 && n == last - kBelowGoalCentreFromLast)
            posCenter = at;
    };
    if (num != 0)
        consider(num, transform().position());
    for (const FloorCell& cell : floorCells)
        consider(cell.num, cell.position);
}

void WallScript::ShowLook(int index)
{
    if (!looks || index < 0 || static_cast<size_t>(index) >= looks->size())
        return;
    if (auto* r = GetComponent<SpriteRenderer>())
        r->sprite = (*looks)[static_cast<size_t>(index)];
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
