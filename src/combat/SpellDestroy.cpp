/*
 * Death is the hook that destroys the object owning the component.
 */
#include "combat/SpellDestroy.h"

#include "platform/GameObject.h"

void SpellDestroy::Death()
{
    Destroy(gameObject());
}
