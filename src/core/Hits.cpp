/*
 * Shows short-lived texts over world points by reusing a fixed set of components. AddHit takes the
 * first inactive one from sample, fills it, gives it a spread clear of its neighbours where it
 * can, and activates it. EndOfFrame then steps the active ones until they switch themselves off,
 * which frees them for a later AddHit. The active flag of the game object is the record of which
 * texts are free.
 */
#include "core/Hits.h"

#include "core/HitsComponent.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/ProcessState.h"
#include "platform/Rendering.h"
#include "platform/UI.h"

#include <cmath>

Hits::Statics Hits::statics;
const bool Hits::resetRegistered = ProcessState::Register("Hits", [] { statics = {}; });

namespace {
}

bool Hits::IsBehind(Vector3 position)
{
    // The camera looks along +z: a point behind it has a negative distance in front.
    Camera* camera = Camera::main();
    // Without a camera this is false, so AddHit tests for the camera itself first.
    return camera && camera->WorldToScreenPoint(position).z < 0;
}

void Hits::AddHit(
    Vector3 position, const std::string& damage, Color color, float lifeTime, const std::string& _type)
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
    // The colour goes in with alpha 0 because the end-of-frame step works out the alpha from the
    // elapsed time.
    free->SetOptions({ color.r, color.g, color.b, 0 }, lifeTime, position, _type);
    free->spread = SpreadFor(position, free);
    free->gameObject()->SetActive(true);
}

Vector2 Hits::SpreadFor(Vector3 position, const HitsComponent* fresh)
{
    Camera* camera = Camera::main();
    RectTransform* rt = fresh ? fresh->getTransform() : nullptr;
    Canvas* canvas = rt ? rt->GetCanvas() : nullptr;
    if (!camera)
        return {};
    // The box is in canvas units but the comparison is in screen units: a scale of 2 makes it 220
    // by 92.
    const float scale = canvas ? canvas->ScaleFactor() : 1.f;
    const float width = SpreadWidth * scale, line = SpreadLine * scale;
    const Vector3 s = camera->WorldToScreenPoint(position);
    const Vector2 at { s.x, s.y };
    constexpr int Lines = 8;
    Vector2 candidate {};
    for (int k = 0; k < Lines; ++k) {
        candidate = { k == 0 ? 0.f : (k % 2 ? -0.3f : 0.3f) * width, static_cast<float>(k) * line };
        bool taken = false;
        for (const HitsComponent* other : sample) {
            if (!other || other == fresh || !other->gameObject()->activeSelf())
                continue;
            // Where the other one stands now; one that has not been placed yet stands at its
            // point with its own spread.
            const Vector3 o = camera->WorldToScreenPoint(other->hitPosition);
            const Vector2 there = Vector2 { o.x, o.y } + other->upPosition + other->spread;
            const Vector2 d = there - (at + candidate);
            // Half a unit of slack, so that texts one line apart count as clear of each other.
            if (std::fabs(d.x) < width - 0.5f && std::fabs(d.y) < line - 0.5f) {
                taken = true;
                break;
            }
        }
        if (!taken)
            return candidate;
    }
    // With all eight lines taken, the highest one is used even though it overlaps.
    return candidate;
}

void Hits::EndOfFrame(float dt)
{
    for (HitsComponent* hit : sample)
        if (hit && hit->gameObject()->activeSelf())
            hit->StepEndOfFrame(dt);
}
