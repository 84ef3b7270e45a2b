#pragma once

#include "platform/Component.h"
#include "platform/Math.h"

class Camera;
class GameObject;
class Transform;

// The stage camera: follows the player with a lag and looks ahead in the direction of its last
// horizontal move; a toggle switches to a zoomed-out map that the player pans by dragging.
class CameraFollow2D : public Component {
public:
    static constexpr float LargeSize = 21;
    static constexpr float PanLimit = 1000;

    float damping { 3 };
    Vector2 offset { 2, 0.5f };
    bool faceLeft { false };
    Transform* player { nullptr };
    int lastX { 0 };

private:
    struct Statics {
        bool isLargeSize { false };
        CameraFollow2D* _internal { nullptr };
    };
    static Statics statics;
    static const bool resetRegistered;

public:
    static inline bool& isLargeSize = statics.isLargeSize;
    float startSize { 5 };
    Camera* cam { nullptr };
    Vector2 startPos {};
    float targetPosX { 0 };
    float targetPosY { 0 };
    float speed { 5 };
    static inline CameraFollow2D*& _internal = statics._internal;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void SetSize();
    void FindPlayer(bool left);
    // A brief shake of the view (the hero was hit): up to amplitude world units, dying away
    // over the seconds. The follow and the map's pan go on under it as if it were not there.
    void Shake(float seconds, float amplitude);
    // The shake's offset of this frame.
    Vector3 ShakeOffset() const { return shakeOffset; }

private:
    Vector3 shakeOffset {};
    float shakeLeft { 0 };
    float shakeLength { 0 };
    float shakeAmplitude { 0 };
    void StepShake(float dt);
    Vector3 PointerWorld() const;
    bool wasPressed { false };
    Ref<GameObject> playerObject;
};
