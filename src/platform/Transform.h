#pragma once

#include "platform/Math.h"

class GameObject;

// Position (z is the drawing depth: smaller is in front), rotation about z in degrees and scale,
// relative to the parent object. World values are computed through the parent chain.
class Transform {
public:
    explicit Transform(GameObject* ownerObject)
        : owner(ownerObject)
    {
    }

    Vector3 position() const;
    void SetPosition(Vector3 world);
    void SetPosition(Vector2 world) { SetPosition(Vector3 { world.x, world.y, position().z }); }
    Vector3 localPosition() const { return local; }
    void SetLocalPosition(Vector3 p)
    {
        if (local == p)
            return;
        local = p;
        Changed();
    }

    // World rotation about z, in degrees.
    float rotation() const;
    void SetRotation(float degrees);
    float localRotation() const { return localRot; }
    void SetLocalRotation(float degrees)
    {
        if (localRot == degrees)
            return;
        localRot = degrees;
        Changed();
    }

    Vector3 localScale() const { return scale; }
    void SetLocalScale(Vector3 s)
    {
        if (scale == s)
            return;
        scale = s;
        Changed();
    }
    Vector3 lossyScale() const;

    void Translate(Vector3 delta) { SetPosition(position() + delta); }

    // Local point of this transform to world and back.
    Vector3 TransformPoint(Vector3 p) const;
    Vector3 InverseTransformPoint(Vector3 p) const;

    GameObject* gameObject() const { return owner; }
    GameObject* parent() const;

    // Tells the physics when scenery it keeps in its grid has moved. Setters call it only for a
    // value that differs: a script that sets the same place every frame moves nothing.
    void Changed();

private:
    GameObject* owner;
    Vector3 local {};
    float localRot { 0 };
    Vector3 scale { 1, 1, 1 };
};
