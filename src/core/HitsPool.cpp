/*
 * Fills the pool of Hits at scene start and registers the hook that steps it at each frame's end.
 * When no copies can be made from the template, no hook is registered and the id stays 0, which
 * tells teardown that there is nothing to remove.
 */
#include "core/HitsPool.h"

#include "core/Hits.h"
#include "core/HitsComponent.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Time.h"

#include <algorithm>

void HitsPool::Awake()
{
    if (sample.empty() || !Prefabs::Has(sample.name)) {
        Log::Error("HitsPool: no text template \"{}\"; floating texts are not shown in this scene", sample.name);
        return;
    }
    // A negative count cast to size_t would ask for a huge reservation, so it becomes 0.
    pooled.reserve(static_cast<size_t>(std::max(objectCount, 0)));
    for (int i = 0; i < objectCount; ++i) {
        GameObject* copy = sample.Instantiate({}, 0, gameObject());
        if (!copy)
            break;
        copy->transform().SetLocalScale({ 1, 1, 1 });
        copy->SetActive(false);
        auto* hit = copy->GetComponent<HitsComponent>();
        if (!hit) {
            Log::Error("HitsPool: template \"{}\" has no HitsComponent; floating texts are not shown", sample.name);
            Destroy(copy);
            break;
        }
        pooled.push_back(hit);
    }
    Hits::SetHitsComponent(pooled);
    endOfFrame = World::Get().AddEndOfFrameHook([] { Hits::EndOfFrame(Time::deltaTime()); });
}

void HitsPool::OnDestroy()
{
    if (endOfFrame)
        World::Get().RemoveEndOfFrameHook(endOfFrame);
    // Another pool may have installed its own list since; the comparison leaves that one in place.
    endOfFrame = 0;
    // The pool's objects go with it; an AddHit after that must not reach them.
    if (Hits::sample == pooled)
        Hits::sample.clear();
    pooled.clear();
}
