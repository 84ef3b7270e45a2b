/*
 * Each LateUpdate compares the target's own active flag with whether the watched text is visible
 * and not empty, and calls SetActive only when the two differ.
 */
#include "content/hud/ShownWithText.h"

#include "platform/GameObject.h"
#include "platform/UI.h"

ShownWithText* ShownWithText::Attach(GameObject* target, Text* watched)
{
    GameObject* host = target->parent() ? target->parent() : target;
    auto* shown = host->AddComponent<ShownWithText>();
    shown->target = target;
    shown->watched = watched;
    return shown;
}

void ShownWithText::LateUpdate()
{
    if (!target || !watched)
        return;
    const bool show = watched->gameObject()->activeInHierarchy() && !watched->text.empty();
    if (target->activeSelf() != show)
        target->SetActive(show);
}
