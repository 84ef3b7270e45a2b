/*
 * Fills in the wait record that a suspended routine keeps in its promise, and starts an awaited
 * routine as a child under the running component. Time waits store an absolute deadline, so 0.4
 * seconds awaited at time 12 end at 12.4.
 */
#include "platform/Routine.h"

#include "platform/Time.h"
#include "platform/World.h"

namespace detail {
// The component whose routine is running now, so that a child routine belongs to it too.
Component* currentRoutineOwner = nullptr;
}

void Routine::await_suspend(Handle parentHandle)
{
    // The flag is shared, so the parent's predicate can still read it after the child's frame has
    // been destroyed.
    auto finished = handle.promise().finished;
    Component* owner = detail::currentRoutineOwner;
    Routine child(Release());
    if (owner)
        World::Get().StartRoutine(owner, std::move(child));
    parentHandle.promise().wait = RoutineWait { WaitKind::Child, 0, [finished] { return *finished; } };
}

detail::WaitAwaiter operator co_await(Seconds s) { return { WaitKind::ScaledTime, Time::time() + s.seconds, 0, nullptr }; }

detail::WaitAwaiter operator co_await(RealSeconds s)
{
    return { WaitKind::RealTime, Time::realtimeSinceStartup() + s.seconds, 0, nullptr };
}

detail::WaitAwaiter operator co_await(NextFrame) { return { WaitKind::NextFrame, 0, Time::frameCount(), nullptr }; }

detail::WaitAwaiter operator co_await(EndOfFrame) { return { WaitKind::EndOfFrame, 0, 0, nullptr }; }

detail::WaitAwaiter operator co_await(Until u) { return { WaitKind::Predicate, 0, 0, u.predicate }; }
