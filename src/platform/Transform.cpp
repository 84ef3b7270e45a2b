/*
 * Converts between local and world space by walking up the parent objects at each call. No world
 * value is cached, so a moved parent shows in its children at the next read. World setters turn
 * their value into a parent-relative one and pass it to the local setters, which report a real
 * change through Changed.
 */
#include "platform/Transform.h"

#include "platform/GameObject.h"
#include "platform/Physics2D.h"

#include <cmath>

namespace {
Vector2 Rotate(Vector2 v, float degrees)
{
    if (degrees == 0)
        return v;
    float r = degrees * Mathf::PI / 180.f;
    float c = std::cos(r), s = std::sin(r);
    return { v.x * c - v.y * s, v.x * s + v.y * c };
}
}

GameObject* Transform::parent() const
{
    return owner ? owner->parent() : nullptr;
}

Vector3 Transform::TransformPoint(Vector3 p) const
{
    // The order is scale, turn, shift: (1, 0) at scale 2, turned 90 degrees and placed at (5, 0),
    // becomes (2, 0), then (0, 2), then (5, 2). Depth is only added.
    Vector2 scaled { p.x * scale.x, p.y * scale.y };
    Vector2 turned = Rotate(scaled, localRot);
    Vector3 inParent { local.x + turned.x, local.y + turned.y, local.z + p.z };
    if (GameObject* up = parent())
        return up->transform().TransformPoint(inParent);
    return inParent;
}

Vector3 Transform::InverseTransformPoint(Vector3 p) const
{
    // Undoes TransformPoint from the outermost parent inwards, with shift, turn and scale in
    // reverse order.
    Vector3 inParent = p;
    if (GameObject* up = parent())
        inParent = up->transform().InverseTransformPoint(p);
    Vector2 d { inParent.x - local.x, inParent.y - local.y };
    Vector2 unturned = Rotate(d, -localRot);
    // A zero scale flattens its axis and cannot be undone, so that coordinate comes back as 0.
    return { scale.x != 0 ? unturned.x / scale.x : 0, scale.y != 0 ? unturned.y / scale.y : 0,
        inParent.z - local.z };
}

Vector3 Transform::position() const
{
    // The local position already lies in the parent's space, so this object's own rotation and
    // scale play no part.
    if (GameObject* up = parent())
        return up->transform().TransformPoint(local);
    return local;
}

void Transform::Changed()
{
    if (owner && owner->staticColliders > 0)
        Physics2D::Get().StaticMoved();
}

void Transform::SetPosition(Vector3 world)
{
    SetLocalPosition(parent() ? parent()->transform().InverseTransformPoint(world) : world);
}

float Transform::rotation() const
{
    // Angles are summed without wrapping: 270 under a parent at 180 reads 450.
    float r = localRot;
    for (GameObject* up = parent(); up; up = up->parent())
        r += up->transform().localRot;
    return r;
}

void Transform::SetRotation(float degrees)
{
    float parentRot = 0;
    if (GameObject* up = parent())
        parentRot = up->transform().rotation();
    SetLocalRotation(degrees - parentRot);
}

Vector3 Transform::lossyScale() const
{
    Vector3 s = scale;
    for (GameObject* up = parent(); up; up = up->parent()) {
        auto ps = up->transform().scale;
        s = { s.x * ps.x, s.y * ps.y, s.z * ps.z };
    }
    return s;
}
