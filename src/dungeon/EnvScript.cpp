/*
 * Draws a picture index on waking, shows that sprite unless the object is tagged Wall, and then
 * moves the object to the depth of its kind.
 */
#include "dungeon/EnvScript.h"

#include "platform/GameObject.h"
#include "platform/Random.h"

void EnvScript::Awake()
{
    numSprite = Random::Range(0, static_cast<int>(sprites.size()));
    Vector3 p = transform().position();
    // Wall decorations keep the picture they were made with.
    if (gameObject()->CompareTag("Wall")) {
        p.z = kWallDepth;
    } else {
        // Index 0 fails this test for an empty list, which leaves the renderer's picture alone.
        if (numSprite < static_cast<int>(sprites.size()))
            if (auto* renderer = GetComponent<SpriteRenderer>())
                renderer->sprite = sprites[numSprite];
        p.z = kDecorationDepth;
    }
    transform().SetPosition(p);
}
