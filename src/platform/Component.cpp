/*
 * Forwards a component's routines and timers to the world, passing the component itself so that
 * they can be cancelled by owner, and turns changes of the enabled flag into paired OnEnable and
 * OnDisable calls.
 */
#include "platform/Component.h"

#include "platform/GameObject.h"
#include "platform/World.h"

Transform& Component::transform() const
{
    return owner->transform();
}

const std::string& Component::name() const
{
    return owner->name;
}

bool Component::isActiveAndEnabled() const
{
    return isEnabled && !isDestroyed && owner && owner->activeInHierarchy();
}

void Component::SetEnabled(bool value)
{
    if (isEnabled == value)
        return;
    isEnabled = value;
    // The flag is already stored here, so a component that is inactive or not yet awoken keeps the
    // new setting without any hook running.
    if (!owner || !owner->activeInHierarchy() || !awoken || isDestroyed)
        return;
    if (value && !enabledNotified) {
        enabledNotified = true;
        OnEnable();
    } else if (!value && enabledNotified) {
        enabledNotified = false;
        OnDisable();
    }
    // One that was switched off before its Start waits for it again.
    if (value)
        World::Get().QueueStart(this);
}

RoutineId Component::StartRoutine(Routine routine)
{
    return World::Get().StartRoutine(this, std::move(routine));
}

void Component::StopRoutine(RoutineId id)
{
    World::Get().StopRoutine(id);
}

void Component::StopAllRoutines()
{
    World::Get().StopRoutines(this);
}

void Component::Invoke(std::function<void()> fn, float delay)
{
    World::Get().AddTimer(this, std::move(fn), delay, 0);
}

void Component::InvokeRepeating(std::function<void()> fn, float delay, float period)
{
    // Invoke passes 0 for its single call, so a period of 0 or below becomes 0.0001 to stay
    // distinct from it.
    World::Get().AddTimer(this, std::move(fn), delay, period > 0 ? period : 0.0001f);
}

void Component::CancelInvoke()
{
    World::Get().CancelTimers(this);
}

bool Component::IsInvoking() const
{
    return World::Get().HasTimers(this);
}
