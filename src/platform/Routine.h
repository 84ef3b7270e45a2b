#pragma once

#include "platform/Coroutine.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>

// Resumable routines: C++20 coroutines that wait on the world's clocks and frames.
//
//   Routine Fade() { co_await Seconds { 0.4f }; ...; co_await NextFrame {}; }
//   StartRoutine(Fade());
//
// A routine awaits Seconds (scaled game time), RealSeconds (real time, unaffected by pause),
// NextFrame, EndOfFrame, Until(predicate) or another Routine (which it starts and waits out).

using RoutineId = uint64_t;

enum class WaitKind { None, NextFrame, EndOfFrame, ScaledTime, RealTime, Predicate, Child };

struct RoutineWait {
    WaitKind kind { WaitKind::None };
    float until { 0 };
    std::function<bool()> predicate;
    int64_t frame { 0 };
};

class Routine {
public:
    struct promise_type {
        RoutineWait wait;
        std::exception_ptr error;
        // The routine waiting for this one to finish, when it was awaited as a child.
        coro::coroutine_handle<promise_type> parent;
        std::shared_ptr<bool> finished { std::make_shared<bool>(false) };

        Routine get_return_object() { return Routine { coro::coroutine_handle<promise_type>::from_promise(*this) }; }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept
        {
            *finished = true;
            return {};
        }
        void return_void() { }
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h)
        : handle(h)
    {
    }
    Routine(Routine&& o) noexcept
        : handle(o.handle)
    {
        o.handle = nullptr;
    }
    Routine& operator=(Routine&& o) noexcept
    {
        if (this != &o) {
            if (handle)
                handle.destroy();
            handle = o.handle;
            o.handle = nullptr;
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine()
    {
        if (handle)
            handle.destroy();
    }

    Handle Release()
    {
        Handle h = handle;
        handle = nullptr;
        return h;
    }

    // Awaiting a routine runs it as a child: the parent resumes when the child has finished.
    bool await_ready() const noexcept { return !handle || handle.done(); }
    void await_suspend(Handle parentHandle);
    void await_resume() const noexcept { }

private:
    Handle handle;
};

// g++ 12 can destroy a temporary of a co_await expression twice when it lives across the
// suspension. So everything a wait is built from is trivially destructible: a predicate is moved
// to the heap when the wait is made and taken over by the routine when it suspends.
namespace detail {
struct WaitAwaiter {
    WaitKind kind { WaitKind::None };
    float until { 0 };
    int64_t frame { 0 };
    std::function<bool()>* predicate { nullptr };

    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h)
    {
        RoutineWait w { kind, until, {}, frame };
        if (predicate) {
            w.predicate = std::move(*predicate);
            delete predicate;
            predicate = nullptr;
        }
        h.promise().wait = std::move(w);
    }
    void await_resume() const noexcept { }
};
}

// Scaled game time: stands still while the time scale is 0.
struct Seconds {
    float seconds;
};
// Real time since start: a pause does not stop it.
struct RealSeconds {
    float seconds;
};
struct NextFrame { };
struct EndOfFrame { };
// Waits until the predicate holds, checked once per frame. Await it where it is made
// (co_await Until { ... }); one that is never awaited keeps its predicate. The predicate
// captures by reference or pointer only: the same compiler fault destroys a by-value capture
// of the lambda temporary twice.
struct Until {
    template <typename F>
        requires std::is_invocable_r_v<bool, F&>
    explicit Until(F&& f)
        : predicate(new std::function<bool()>(std::forward<F>(f)))
    {
        static_assert(std::is_trivially_destructible_v<std::decay_t<F>>,
            "Until: capture by reference or pointer (a by-value capture is destroyed twice by g++ 12)");
    }
    std::function<bool()>* predicate;
};

detail::WaitAwaiter operator co_await(Seconds s);
detail::WaitAwaiter operator co_await(RealSeconds s);
detail::WaitAwaiter operator co_await(NextFrame);
detail::WaitAwaiter operator co_await(EndOfFrame);
detail::WaitAwaiter operator co_await(Until u);
