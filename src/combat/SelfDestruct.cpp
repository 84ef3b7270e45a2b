/*
 * Schedules its game object's destruction at start; a zero delay keeps it.
 */
#include "combat/SelfDestruct.h"

#include "platform/GameObject.h"

void SelfDestruct::Start()
{
    if (selfdestruct_in != 0)
        Destroy(gameObject(), selfdestruct_in);
}
