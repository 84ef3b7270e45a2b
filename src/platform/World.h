#pragma once

#include "platform/GameObject.h"
#include "platform/Routine.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class Physics2D;

// The one world of the process: its objects, the frame loop, timers and routines.
//
// World::Tick(dt) is one frame, in this order: Start of new components, fixed steps of 0.02 s
// (accumulated from scaled time; FixedUpdate, physics movement, wall push-out, then trigger
// enter/stay/exit), Start of components created meanwhile, Update, web requests, timers and
// routines, LateUpdate, end-of-frame work (EndOfFrame routines and hooks), destructions, and the
// scene switch.
class World {
public:
    static World& Get();
    // Throws away every object, timer and routine without running their hooks, as a process
    // that ends does; the frame clocks start again. Used by ProcessState::Restart.
    void Reset();

    void Tick(float realDelta);
    // Ticks `frames` frames of `dt` each.
    void Run(int frames, float dt);
    // Ticks frames of `dt` until `done` is true or `maxSeconds` of real time have passed;
    // returns whether `done` became true.
    bool RunUntil(const std::function<bool()>& done, float maxSeconds, float dt = 1.f / 60.f);

    GameObject* CreateObject(const std::string& name, GameObject* parent);
    void DestroyObject(GameObject* object, float delay);
    void DestroyComponent(Component* component);
    void MarkPersistent(GameObject* object);

    // Work at the end of this frame (once), or at the end of every frame (until removed).
    void AtEndOfFrame(std::function<void()> fn);
    using HookId = uint64_t;
    HookId AddEndOfFrameHook(std::function<void()> fn);
    void RemoveEndOfFrameHook(HookId id);
    // Work after Update each frame, from outside any component (the input system, the ads panel).
    HookId AddFrameHook(std::function<void()> fn);
    void RemoveFrameHook(HookId id);

    const std::vector<std::shared_ptr<GameObject>>& Objects() const { return objects; }
    size_t ObjectCount() const { return objects.size(); }

    Physics2D& Physics() { return *physics; }

    // Routines and timers (used through Component).
    RoutineId StartRoutine(Component* owner, Routine routine);
    void StopRoutine(RoutineId id);
    void StopRoutines(Component* owner);
    void AddTimer(Component* owner, std::function<void()> fn, float delay, float period);
    void CancelTimers(Component* owner);
    bool HasTimers(const Component* owner) const;
    size_t RoutineCount() const { return routines.size(); }

    // Internal: lifecycle bookkeeping.
    void RegisterComponent(Component* c);
    void NotifyActiveChanged(GameObject* object);

    // Scene switching is done by SceneManager through these.
    void RequestSceneSwitch(std::function<void()> doSwitch);
    void DestroySceneObjects();

private:
    World();
    ~World();
    void RunStarts();
    void FixedSteps();
    void RunRoutines(bool endOfFrame);
    void RunTimers();
    void ProcessDestructions();
    void DestroyNow(GameObject* object);
    void CollectDestroyed(GameObject* object, std::vector<GameObject*>& out);

    struct RoutineEntry {
        RoutineId id;
        Component* owner;
        std::weak_ptr<Component> alive;
        Routine::Handle handle;
    };
    struct TimerEntry {
        Component* owner;
        std::weak_ptr<Component> alive;
        std::function<void()> fn;
        float due;
        float period;
        bool cancelled { false };
    };
    struct DelayedDestroy {
        std::weak_ptr<GameObject> object;
        float due;
    };

    std::vector<std::shared_ptr<GameObject>> objects;
    std::vector<Component*> updateList;
    std::vector<Component*> startQueue;
    std::vector<RoutineEntry> routines;
    std::vector<TimerEntry> timers;
    std::vector<GameObject*> pendingDestroy;
    std::vector<Component*> pendingComponentDestroy;
    std::vector<DelayedDestroy> delayedDestroy;
    std::vector<std::function<void()>> endOfFrameOnce;
    std::map<HookId, std::function<void()>> endOfFrameHooks;
    std::map<HookId, std::function<void()>> frameHooks;
    std::vector<std::function<void()>> sceneSwitches;
    std::unique_ptr<Physics2D> physics;
    float fixedAccumulator { 0 };
    uint64_t nextObjectId { 1 };
    RoutineId nextRoutineId { 1 };
    HookId nextHookId { 1 };
    bool updateListDirty { false };
};
