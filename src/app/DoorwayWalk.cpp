/*
 * Sends the hero through a door cell twice, once from each end of the passage, by holding a
 * movement key, so that ordinary key input has to carry it through. Step is meant to be called
 * once a frame: the first call with a hero picks the door and places the hero, and later calls
 * measure progress until the side is passed or its frames run out. The door, its axes, the side
 * and the held key last from call to call, so one object serves one walk.
 */
#include "app/DoorwayWalk.h"

#include "app/autoplay/BattlePilot.h"
#include "combat/CombatUnit.h"

#include "platform/GameObject.h"
#include "platform/Physics2D.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <limits>

namespace {
// A cell of the stage's grid.
constexpr float Cell = 1;

// The axis with the larger part wins and a tie goes sideways: (0, -1) gives S, (1, 1) gives D.
KeyCode KeyTowards(Vector2 d)
{
    if (std::fabs(d.x) >= std::fabs(d.y))
        return d.x < 0 ? KeyCode::A : KeyCode::D;
    return d.y < 0 ? KeyCode::S : KeyCode::W;
}
}

bool DoorwayWalk::Solid(Vector2 at)
{
    // Walls are solid colliders on the default layer; pickups and doors are triggers.
    return !Physics2D::Get().OverlapCircleAll(at, 0.2f, false, 1u << 0).empty();
}

bool DoorwayWalk::FindDoorway(CombatUnit& hero)
{
    const Vector2 me = hero.transform().position().xy();
    float best = std::numeric_limits<float>::max();
    for (GameObject* d : GameObject::FindGameObjectsWithTag("Door")) {
        const Vector2 at = d->transform().position().xy();
        // Each door is tried as a passage running up and as one running right. Swapping the parts
        // of dir gives the wall axis, so (0, 1) looks for walls at (1, 0) and (-1, 0).
        for (Vector2 dir : { Vector2 { 0, 1 }, Vector2 { 1, 0 } }) {
            const Vector2 wall { dir.y, dir.x };
            // Walls on both sides of the door, floor two cells ahead and behind it.
            if (!Solid(at + wall * Cell) || !Solid(at - wall * Cell))
                continue;
            bool open = !Solid(at);
            for (float k : { 1.f, 2.f, -1.f, -2.f })
                open = open && !Solid(at + dir * (k * Cell));
            const float dist = (at - me).sqrMagnitude();
            if (open && dist < best) {
                best = dist;
                door = at;
                along = dir;
                across = wall;
                found = true;
            }
        }
    }
    return found;
}

// With the door at (5, 5) and along (0, 1), side 0 starts at (5.3, 3) holding W and side 1 at
// (5.3, 7) holding S.
void DoorwayWalk::StartSide(CombatUnit& hero)
{
    // From the side's end, two cells before the door, a little off the middle.
    const float from = side == 0 ? -1.f : 1.f;
    const Vector2 start = door + along * (2 * Cell * from) + across * (OffMiddle * Cell);
    const Vector3 p = hero.transform().position();
    hero.transform().SetPosition(Vector3 { start.x, start.y, p.z });
    // The last side's key has to come up first, or two opposite keys would be down together.
    Release();
    held = KeyTowards(along * -from);
    Input::SetKey(held, true);
    frames = 0;
}

void DoorwayWalk::Release()
{
    if (held != KeyCode::None)
        Input::SetKey(held, false);
    held = KeyCode::None;
}

bool DoorwayWalk::Step()
{
    CombatUnit* hero = BattlePilot::Hero();
    if (!hero) {
        error = "no hero on the stage to walk";
        return true;
    }
    if (!found) {
        if (!FindDoorway(*hero)) {
            error = "the stage has no door between two walls with floor on both sides";
            return true;
        }
        StartSide(*hero);
        return false;
    }
    const float from = side == 0 ? -1.f : 1.f;
    const Vector2 me = hero->transform().position().xy();
    // How far past the door the hero has come, in cells, on the way from its side.
    const float past = Vector2::Dot(me - door, along) * -from / Cell;
    // From its start the hero's past grows from -2 through 0 at the door's centre to this mark.
    if (past >= 1.2f) {
        report += fmt::format("{}through the doorway at ({:.1f}, {:.1f}) {} in {} frames",
            report.empty() ? "" : "; ", door.x, door.y, side == 0 ? "one way" : "the other way", frames);
        if (++side == 2) {
            Release();
            return true;
        }
        StartSide(*hero);
        return false;
    }
    if (++frames > FramesPerSide) {
        error = fmt::format(
            "caught at ({:.2f}, {:.2f}), {:.1f} cells from the doorway at ({:.1f}, {:.1f}) after {} "
            "frames",
            me.x, me.y, -past, door.x, door.y, FramesPerSide);
        Release();
        return true;
    }
    return false;
}
