#include "combat/SpellDestroy.h"

#include "GameObject.h"

void SpellDestroy::Death()
{
    Destroy(gameObject());
}
