/*
 * Keeps the camera ahead of the player on the side they face, or lets a drag pan it while the
 * large view is on. Update first removes last frame's shake, pans if the view is large, finds the
 * player again if needed and works out the facing. In the normal view it then eases towards the
 * player and adds a new shake. SetSize switches views, while Shake only records strength and time
 * for later frames.
 */
#include "dungeon/CameraFollow2D.h"

#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/ProcessState.h"
#include "platform/Rendering.h"
#include "platform/Time.h"

#include <algorithm>
#include <cmath>

CameraFollow2D::Statics CameraFollow2D::statics;
const bool CameraFollow2D::resetRegistered = ProcessState::Register("CameraFollow2D", [] { statics = {}; });

namespace {
}

void CameraFollow2D::Awake()
{
    const Vector3 p = transform().position();
    targetPosX = p.x;
    targetPosY = p.y;
}

void CameraFollow2D::OnDestroy()
{
    if (_internal == this)
        _internal = nullptr;
}

void CameraFollow2D::Start()
{
    isLargeSize = false;
    cam = GetComponent<Camera>();
    if (GameObject* p = GameObject::FindWithTag("Player")) {
        playerObject = p;
        player = &p->transform();
    }
    if (cam)
        startSize = cam->orthographicSize;
    _internal = this;
    // The side is chosen by adding or subtracting this value, so it must not carry a sign of its
    // own: -2 becomes 2.
    offset.x = std::fabs(offset.x);
    FindPlayer(faceLeft);
}

void CameraFollow2D::FindPlayer(bool left)
{
    GameObject* p = GameObject::FindWithTag("Player");
    if (!p)
        return;
    playerObject = p;
    player = &p->transform();
    const Vector3 at = player->position();
    // Brought up to date with the jump, so the next Update does not take the distance covered
    // meanwhile for a turn.
    lastX = Mathf::RoundToInt(at.x);
    const float z = transform().position().z;
    transform().SetPosition(Vector3 { left ? at.x - offset.x : at.x + offset.x, at.y + offset.y, z });
    // Placed afresh: no shake of the old place is left to take off.
    shakeOffset = {};
}

void CameraFollow2D::SetSize()
{
    if (isLargeSize) {
        if (cam)
            cam->orthographicSize = startSize;
        FindPlayer(faceLeft);
        isLargeSize = false;
        // The pan target follows the camera back to the player, so no old drag target remains.
        const Vector3 p = transform().position();
        targetPosX = p.x;
        targetPosY = p.y;
    } else {
        FindPlayer(faceLeft);
        if (cam)
            cam->orthographicSize = LargeSize;
        isLargeSize = true;
        // The map opens around the player; an old pan target would slide it away at once.
        const Vector3 p = transform().position();
        targetPosX = p.x;
        targetPosY = p.y;
    }
}

Vector3 CameraFollow2D::PointerWorld() const
{
    if (!cam)
        return {};
    const Vector2 m = Input::mousePosition();
    return cam->ScreenToWorldPoint(Vector3 { m.x, m.y, 0 });
}

void CameraFollow2D::Shake(float seconds, float amplitude)
{
    // Also keeps shakeLength above zero whenever a shake runs, since it is used as a divisor.
    if (seconds <= 0 || amplitude <= 0)
        return;
    // A new hit restarts the shake at the stronger of the two.
    shakeAmplitude
        = shakeLeft > 0 ? std::max(amplitude, shakeAmplitude * shakeLeft / shakeLength) : amplitude;
    // Set after the comparison, which needs the old times: a shake of 0.4 with half its time left
    // counts as 0.2, so a new hit of 0.3 wins.
    shakeLeft = shakeLength = seconds;
}

void CameraFollow2D::StepShake(float dt)
{
    if (shakeLeft <= 0) {
        shakeOffset = {};
        return;
    }
    // Two unrelated wobbles, not a random draw: the game's random numbers stay the game's.
    const float t = Time::unscaledTime();
    // Fades in a straight line, from full strength at the start towards zero as the time runs out.
    const float strength = shakeAmplitude * shakeLeft / shakeLength;
    shakeOffset = { strength * std::sin(t * 83.f), strength * std::cos(t * 67.f), 0 };
    shakeLeft -= dt;
    transform().SetPosition(transform().position() + shakeOffset);
}

void CameraFollow2D::Update()
{
    const float dt = Time::deltaTime();
    // Last frame's shake comes off first, so that it never builds into where the camera goes.
    if (shakeOffset.x != 0 || shakeOffset.y != 0)
        transform().SetPosition(transform().position() - shakeOffset);
    // Cleared at once because the large view returns before StepShake; a kept offset would be
    // subtracted again every frame.
    shakeOffset = {};
    if (isLargeSize) {
        // The second test catches a button that is already down but was not seen held last frame,
        // so the drag still gets a fresh grab point.
        if (Input::GetMouseButtonDown(0) || (Input::GetMouseButton(0) && !wasPressed)) {
            const Vector3 w = PointerWorld();
            startPos = { w.x, w.y };
        } else if (Input::GetMouseButton(0)) {
            const Vector3 w = PointerWorld();
            const Vector3 c = transform().position();
            // The camera moves against the drag so the map follows the finger: camera at 10,
            // grabbed at 3, pointer now at 5 gives 8, before the limit applies.
            targetPosX = Mathf::Clamp(c.x - (w.x - startPos.x), -PanLimit, PanLimit);
            targetPosY = Mathf::Clamp(c.y - (w.y - startPos.y), -PanLimit, PanLimit);
        }
        // Capped at 1, so a long frame lands on the target instead of shooting past it.
        const float t = Mathf::Clamp01(speed * dt);
        const Vector3 c = transform().position();
        transform().SetPosition(Vector3 { c.x + (targetPosX - c.x) * t, c.y + (targetPosY - c.y) * t, c.z });
    }
    wasPressed = Input::GetMouseButton(0);
    // A dead player's body loses its tag; the camera turns to the unit a respawn creates.
    if (!playerObject || !playerObject->CompareTag("Player")) {
        GameObject* p = GameObject::FindWithTag("Player");
        if (!p) {
            // With no tagged player the camera stays on the old body while it exists. Once that is
            // gone the pointer is dropped and the frame ends, as there is no position to read.
            player = playerObject ? player : nullptr;
            if (!playerObject)
                return;
        } else {
            playerObject = p;
            player = &p->transform();
        }
    }
    const Vector3 at = player->position();
    const int r = Mathf::RoundToInt(at.x);
    // Facing changes only when the rounded position does, so small jitter within a unit does not
    // swing the camera. Going from 4.4 to 4.6 rounds 4 to 5 and faces right.
    if (r != lastX) {
        faceLeft = lastX >= r;
        lastX = r;
    }
    // Returning here, after the facing update, lets SetSize place the camera on the correct side
    // when the large view closes.
    if (isLargeSize)
        return;
    const Vector3 c = transform().position();
    const Vector3 target { faceLeft ? at.x - offset.x : at.x + offset.x, at.y + offset.y, c.z };
    const float t = Mathf::Clamp01(damping * dt);
    // Covers a share of the remaining distance each frame, so the camera slows as it nears the
    // target; a share of 0.1 closes a tenth of the gap.
    transform().SetPosition(c + (target - c) * t);
    // Comes last so that the shake sits on top of the eased position and can be taken off whole
    // next frame.
    StepShake(dt);
}
