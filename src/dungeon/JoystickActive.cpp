/*
 * Compares the joystick's active state with the camera flag every frame and calls SetActive only
 * when the two clash.
 */
#include "dungeon/JoystickActive.h"

#include "dungeon/CameraFollow2D.h"

#include "platform/GameObject.h"

void JoystickActive::Update()
{
    if (joystick && joystick->activeSelf() == CameraFollow2D::isLargeSize)
        joystick->SetActive(!CameraFollow2D::isLargeSize);
}
