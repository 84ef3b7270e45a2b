/*
 * Swaps the sprite of the Image on its own object, once, on Awake.
 */
#include "core/BGChange.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/UI.h"

void BGChange::Awake()
{
    auto* image = GetComponent<Image>();
    // An empty list must stop here, since no index into it is valid.
    if (!image || BGs.empty()) {
        Log::Warn("BGChange: object \"{}\" has {}; the background stays as it is", gameObject()->name,
            image ? "no pictures" : "no image");
        return;
    }
    image->sprite = BGs[static_cast<size_t>(Random::Range(0, static_cast<int>(BGs.size())))];
}
