/*
 * Moves the object tagged Player half a unit right and up of the marker, at z 0, then calls the
 * camera's FindPlayer with its current facing.
 */
#include "content/battle/PlayerSpawnPoint.h"

#include "dungeon/CameraFollow2D.h"

#include "platform/GameObject.h"

void PlayerSpawnPoint::Start()
{
    GameObject* player = GameObject::FindWithTag("Player");
    // Without a player the camera is left alone too.
    if (!player)
        return;
    const Vector3 at = transform().position();
    player->transform().SetPosition(Vector3 { at.x + 0.5f, at.y + 0.5f, 0 });
    if (CameraFollow2D::_internal)
        CameraFollow2D::_internal->FindPlayer(CameraFollow2D::_internal->faceLeft);
}
