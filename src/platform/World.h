#pragma once

#include "platform/GameObject.h"
#include "platform/Routine.h"

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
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
    static World& Get()
    {
        static World world;
        return world;
    }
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
    // `classNumber` is the number of the component's class among the world's lists of
    // components by class, given here the first time.
    void RegisterComponent(Component* c, uint32_t& classNumber);
    void NotifyActiveChanged(GameObject* object);
    // A component that could not start yet (disabled, or on an inactive object) waits outside
    // the queue; enabling or activating it queues it again.
    void QueueStart(Component* c);
    // The lookup behind GameObject::FindObjectsOfType (see there).
    void ComponentsOfType(const std::type_info& asked, detail::ComponentCast cast, bool includeInactive,
        bool firstOnly, std::vector<void*>& out);
    // How many components each phase visits: the ones with an Update, a FixedUpdate or a
    // LateUpdate of their own.
    size_t UpdateCount() const { return phases[0].size(); }
    size_t FixedUpdateCount() const { return phases[1].size(); }
    size_t LateUpdateCount() const { return phases[2].size(); }

    // Scene switching is done by SceneManager through these.
    void RequestSceneSwitch(std::function<void()> doSwitch);
    void DestroySceneObjects();

private:
    World();
    ~World();
    // A hook stays where it is while it runs (a hook may add hooks), and one removed while the
    // hooks run is only marked, then dropped after the pass.
    struct Hook {
        HookId id;
        std::function<void()> fn;
        bool removed { false };
    };
    using HookList = std::vector<std::unique_ptr<Hook>>;
    static void RunHooks(HookList& hooks);
    static void RemoveHook(HookList& hooks, HookId id);
    enum Phase { kUpdate = 0, kFixedUpdate = 1, kLateUpdate = 2 };
    template <void (Component::*Call)()> void RunPhase(Phase phase);
    void ForgetComponent(Component* c);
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
    // Per phase, the components with that hook in the order they were added; a destroyed one
    // leaves a null until the end of the frame.
    std::vector<Component*> phases[3];
    std::vector<Component*> startQueue;
    std::vector<Component*> startsRunning;
    std::vector<RoutineEntry> routines;
    std::vector<TimerEntry> timers;
    std::vector<GameObject*> pendingDestroy;
    std::vector<Component*> pendingComponentDestroy;
    std::vector<DelayedDestroy> delayedDestroy;
    std::vector<std::function<void()>> endOfFrameOnce;
    std::vector<std::function<void()>> endOfFrameRunning;
    HookList endOfFrameHooks;
    HookList frameHooks;
    std::vector<std::function<void()>> sceneSwitches;
    // Live components by their exact class, and for each class a lookup has asked for, which
    // of those lists hold it (a class is checked once, on a member of the list).
    struct ClassList {
        std::vector<Component*> members;
    };
    enum class Verdict : uint8_t { Unknown, Yes, No };
    std::vector<ClassList> classLists;
    std::unordered_map<std::type_index, std::vector<Verdict>> askedClasses;
    std::vector<Component*> lookupScratch;
    uint64_t nextSequence { 1 };
    std::unique_ptr<Physics2D> physics;
    float fixedAccumulator { 0 };
    uint64_t nextObjectId { 1 };
    RoutineId nextRoutineId { 1 };
    HookId nextHookId { 1 };
    uint64_t nextStartOrder { 1 };
    bool updateListDirty { false };
};
