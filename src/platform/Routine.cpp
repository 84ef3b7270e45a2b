#include "Routine.h"

#include "Time.h"
#include "World.h"

namespace detail {
// The component whose routine is running now, so that a child routine belongs to it too.
Component* currentRoutineOwner = nullptr;
}

void Routine::await_suspend(Handle parentHandle)
{
    auto finished = handle.promise().finished;
    Component* owner = detail::currentRoutineOwner;
    Routine child(Release());
    if (owner)
        World::Get().StartRoutine(owner, std::move(child));
    parentHandle.promise().wait = RoutineWait { WaitKind::Child, 0, [finished] { return *finished; } };
}

detail::WaitAwaiter operator co_await(Seconds s)
{
    return { RoutineWait { WaitKind::ScaledTime, Time::time() + s.seconds, {} } };
}

detail::WaitAwaiter operator co_await(RealSeconds s)
{
    return { RoutineWait { WaitKind::RealTime, Time::realtimeSinceStartup() + s.seconds, {} } };
}

detail::WaitAwaiter operator co_await(NextFrame)
{
    return { RoutineWait { WaitKind::NextFrame, 0, {}, Time::frameCount() } };
}

detail::WaitAwaiter operator co_await(EndOfFrame) { return { RoutineWait { WaitKind::EndOfFrame, 0, {} } }; }

detail::WaitAwaiter operator co_await(Until u)
{
    return { RoutineWait { WaitKind::Predicate, 0, std::move(u.predicate) } };
}
