#include "core/Hits.h"

#include "core/HitsComponent.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/ProcessState.h"
#include "platform/Rendering.h"
#include "platform/UI.h"

Hits::Statics Hits::statics;
const bool Hits::resetRegistered = ProcessState::Register("Hits", [] { statics = {}; });

namespace {
}

bool Hits::IsBehind(Vector3 position)
{
    // The camera looks along +z: a point behind it has a negative distance in front.
    Camera* camera = Camera::main();
    return camera && camera->WorldToScreenPoint(position).z < 0;
}

void Hits::AddHit(Vector3 position, const std::string& damage, Color color, float lifeTime, const std::string& _type)
{
    HitsComponent* free = nullptr;
    for (HitsComponent* hit : sample)
        if (hit && !hit->gameObject()->activeSelf()) {
            free = hit;
            break;
        }
    if (!free)
        return;
    if (!Camera::main()) {
        Log::Debug("Hits: no main camera to place \"{}\"; the text is dropped", damage);
        return;
    }
    if (IsBehind(position))
        return;
    if (Text* text = free->getText()) {
        text->text = damage;
        text->color = color;
    }
    free->SetOptions({ color.r, color.g, color.b, 0 }, lifeTime, position, _type);
    free->gameObject()->SetActive(true);
}

void Hits::EndOfFrame(float dt)
{
    for (HitsComponent* hit : sample)
        if (hit && hit->gameObject()->activeSelf())
            hit->StepEndOfFrame(dt);
}
