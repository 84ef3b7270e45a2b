/*
 * Runs the game world frame by frame and owns its objects, timers and routines. Tick sets the
 * order of a frame, and most other methods only queue work for one of its stages: starts, timers,
 * routine resumes, end-of-frame calls, destructions and scene switches. Game hooks may call back
 * into the world at nearly any point, so loops go by position up to a count taken beforehand, and
 * removal is usually a mark or a null that is swept later. Objects own their components, while the
 * queues and phase lists hold raw pointers, so those must be purged before the objects are let go.
 */
#include "platform/World.h"

#include "platform/HttpClient.h"
#include "platform/Log.h"
#include "platform/Physics2D.h"
#include "platform/Platform.h"
#include "platform/ProcessState.h"
#include "platform/Time.h"

#include <algorithm>

namespace detail {
extern Component* currentRoutineOwner;
}

namespace {
// The constant exists for its initializer, which registers the reset callback during static
// initialization. The world itself is not built until something calls World::Get.
const bool registered = ProcessState::Register("World", [] { World::Get().Reset(); });

// Longest stretch of game time that fixed steps catch up on in one frame, so that a stalled
// frame does not turn into a spiral of physics steps.
constexpr float kMaxCatchUp = 0.3333f;

// Sets the current routine owner for one resume and restores the previous one on exit, even by
// exception. Saving matters because a routine may start another: with A running and B started
// inside it, the owner goes A, B, then A again.
struct OwnerScope {
    Component* saved;
    explicit OwnerScope(Component* c)
        : saved(detail::currentRoutineOwner)
    {
        detail::currentRoutineOwner = c;
    }
    ~OwnerScope() { detail::currentRoutineOwner = saved; }
};

// Accepts null, so callers can pass a pointer without testing it first.
bool Runs(const Component* c)
{
    return c && c->isActiveAndEnabled();
}

// The order must match the Phase enum, since the same index selects the hook bit here, the list in
// phases and the slot in phaseIndex.
constexpr uint8_t kPhaseHooks[3]
    = { Component::kHookUpdate, Component::kHookFixedUpdate, Component::kHookLateUpdate };
// A component without any of these has nothing that waits for its Start.
constexpr uint8_t kNeedsStart = Component::kHookStart | Component::kHookUpdate | Component::kHookFixedUpdate
    | Component::kHookLateUpdate;

// A routine that ended by throwing is logged and dropped; the game goes on.
void ReportFailure(Routine::Handle h, const Component* owner)
{
    // The exception lives in the routine's promise, so this has to be called before the handle is
    // destroyed. The owner must still exist, as its object's name goes into the message.
    if (!h.promise().error)
        return;
    // Rethrowing is the way to get at the message inside an exception_ptr. Something thrown that
    // is not a std::exception is logged without a text.
    try {
        std::rethrow_exception(h.promise().error);
    } catch (const std::exception& e) {
        Log::Error("World: routine on '{}' failed: {}", owner->gameObject()->name, e.what());
    } catch (...) {
        Log::Error("World: routine on '{}' failed", owner->gameObject()->name);
    }
}
}

const std::vector<std::shared_ptr<GameObject>>& AllWorldObjects()
{
    return World::Get().Objects();
}

World::World()
    : physics(std::make_unique<Physics2D>())
{
}

World::~World()
{
    // Handles do not own their coroutine frames, so each one still suspended is destroyed by hand.
    // Doing it in the body lets the frames' locals go while the objects are still there.
    for (auto& r : routines)
        if (r.handle)
            r.handle.destroy();
}

void World::Reset()
{
    // Routines go first, while the components they refer to still exist.
    for (auto& r : routines)
        if (r.handle)
            r.handle.destroy();
    routines.clear();
    timers.clear();
    pendingDestroy.clear();
    pendingComponentDestroy.clear();
    delayedDestroy.clear();
    endOfFrameOnce.clear();
    endOfFrameHooks.clear();
    frameHooks.clear();
    sceneSwitches.clear();
    for (auto& list : phases)
        list.clear();
    // Only the members are dropped, not the lists. Class numbers handed out earlier are indexes
    // into classLists and stay in use after a reset, as do the verdicts cached per asked class.
    for (auto& list : classLists)
        list.members.clear();
    startQueue.clear();
    physics->Clear();
    // Objects go without their hooks, as they would when a process ends.
    auto doomed = std::move(objects);
    // The list is emptied and every component marked destroyed before the first object is freed,
    // so a destructor that looks at the world finds no half-freed objects in it.
    objects.clear();
    for (auto& o : doomed)
        for (auto& c : o->componentList)
            c->isDestroyed = true;
    doomed.clear();
    fixedAccumulator = 0;
    Time::ResetClocks();
}

GameObject* World::CreateObject(const std::string& name, GameObject* parent)
{
    auto object = ObjectPool::MakeShared<GameObject>(name);
    // Ids only go up and are not restarted by Reset, which is what lets ComponentsOfType sort by
    // creation order.
    object->objectId = nextObjectId++;
    GameObject* raw = object.get();
    objects.push_back(std::move(object));
    // A child takes over its parent's persistence and is active in the hierarchy only if both it
    // and the parent are. The parent keeps a plain pointer; ownership stays with the objects list.
    if (parent) {
        raw->parentObject = parent;
        parent->childObjects.push_back(raw);
        raw->keepOnLoad = parent->keepOnLoad;
        raw->inHierarchy = parent->inHierarchy && raw->isActive;
    }
    return raw;
}

void detail::ComponentsOfType(const std::type_info& asked, ComponentCast cast, bool includeInactive,
    bool firstOnly, std::vector<void*>& out)
{
    World::Get().ComponentsOfType(asked, cast, includeInactive, firstOnly, out);
}

void World::ComponentsOfType(const std::type_info& asked, detail::ComponentCast cast, bool includeInactive,
    bool firstOnly, std::vector<void*>& out)
{
    // The answers are cached per asked type, one for each class list. Classes registered since the
    // last lookup of this type get Unknown by the resize.
    std::vector<Verdict>& verdicts = askedClasses[std::type_index(asked)];
    verdicts.resize(classLists.size(), Verdict::Unknown);
    // A cast below may not run game code, but the scratch list is taken out while it is used
    // all the same, so that a lookup inside a lookup would not share it.
    std::vector<Component*> found = std::move(lookupScratch);
    found.clear();
    for (size_t k = 0; k < classLists.size(); ++k) {
        const auto& members = classLists[k].members;
        // An empty list has no member to try the cast on, so its verdict stays Unknown until a
        // later lookup finds one there.
        if (verdicts[k] == Verdict::No || members.empty())
            continue;
        // One member can speak for the whole list because a list holds a single exact class, and
        // the cast gives the same yes or no for each of them.
        if (verdicts[k] == Verdict::Unknown)
            verdicts[k] = cast(members.front()) ? Verdict::Yes : Verdict::No;
        if (verdicts[k] == Verdict::No)
            continue;
        // Only the object's activity counts here; a disabled component on an active object is
        // still found.
        for (Component* c : members)
            if (!c->isDestroyed && !c->owner->isDestroyed && (includeInactive || c->owner->inHierarchy))
                found.push_back(c);
    }
    // Objects in creation order, then each one's components in the order they were added.
    auto before = [](const Component* a, const Component* b) {
        return a->owner->objectId != b->owner->objectId ? a->owner->objectId < b->owner->objectId
                                                        : a->sequence < b->sequence;
    };
    // A single result needs only the smallest element, which saves the sort. The sort is needed
    // otherwise because ForgetComponent shuffles the class lists.
    if (firstOnly) {
        if (!found.empty())
            out.push_back(cast(*std::min_element(found.begin(), found.end(), before)));
    } else {
        std::sort(found.begin(), found.end(), before);
        out.reserve(out.size() + found.size());
        for (Component* c : found)
            out.push_back(cast(c));
    }
    // Handing the vector back keeps its capacity for the next lookup.
    lookupScratch = std::move(found);
}

// Enters a new component in the lists and, if its object is active, wakes it at once. The caller
// keeps classNumber for the class and passes the same variable each time; the first call fills it
// in.
void World::RegisterComponent(Component* c, uint32_t& classNumber)
{
    if (classNumber == Component::kNoClassNumber) {
        classNumber = static_cast<uint32_t>(classLists.size());
        classLists.emplace_back();
    }
    c->classList = classNumber;
    if (c->owner->isDestroyed) {
        // Nothing of it would ever run, and nothing would take it out of the lists again.
        Log::Warn("World: a component added to '{}' after it was destroyed does nothing", c->owner->name);
        c->isDestroyed = true;
        return;
    }
    c->sequence = nextSequence++;
    auto& members = classLists[c->classList].members;
    // The slot remembers the position in the class list, so ForgetComponent can remove the
    // component without a search.
    c->classSlot = static_cast<uint32_t>(members.size());
    members.push_back(c);
    for (int p = 0; p < 3; ++p) {
        if (c->hookMask & kPhaseHooks[p]) {
            c->phaseIndex[p] = static_cast<uint32_t>(phases[p].size());
            phases[p].push_back(c);
        }
    }
    if (!c->owner->activeInHierarchy())
        return; // Awake waits for the first activation
    c->awoken = true;
    c->Awake();
    // Everything is checked again because Awake may have disabled the component or deactivated its
    // object. The flag is set before OnEnable so that a nested activation does not announce it
    // twice.
    if (c->isEnabled && !c->isDestroyed && c->owner->activeInHierarchy() && !c->enabledNotified) {
        c->enabledNotified = true;
        c->OnEnable();
    }
    QueueStart(c);
}

// Safe to call repeatedly: a component that has started, is already queued or has no hook that
// needs a start is left out. One with only an Update still has to pass through here, because
// RunPhase skips whatever has not started.
void World::QueueStart(Component* c)
{
    if (!c->awoken || c->started || c->queuedForStart || c->isDestroyed || !(c->hookMask & kNeedsStart))
        return;
    // The order number is given once and kept, so a component that comes back after being disabled
    // regains its old place.
    if (c->startOrder == 0)
        c->startOrder = nextStartOrder++;
    c->queuedForStart = true;
    startQueue.push_back(c);
}

// Expects inHierarchy to be updated already and handles this object's own components only, not
// those of its children.
void World::NotifyActiveChanged(GameObject* object)
{
    bool active = object->inHierarchy;
    // By position, not by iterator: a hook may add components (they wake on their own).
    auto& comps = object->componentList;
    const size_t n = comps.size();
    for (size_t i = 0; i < n && i < comps.size(); ++i) {
        Component* c = comps[i].get();
        if (c->isDestroyed)
            continue;
        if (active) {
            if (!c->awoken) {
                c->awoken = true;
                c->Awake();
            }
            // Awake may have switched the object off again, so its state is read afresh instead of
            // relying on the value taken at the top.
            if (c->isEnabled && !c->enabledNotified && object->inHierarchy) {
                c->enabledNotified = true;
                c->OnEnable();
            }
            QueueStart(c);
        } else {
            // Deactivation ends the routines for good, but timers are left alone and keep firing
            // while the object is inactive.
            StopRoutines(c);
            if (c->enabledNotified) {
                c->enabledNotified = false;
                c->OnDisable();
            }
        }
    }
}

// Climbs to the root first, so marking any object marks its whole tree, siblings included.
void World::MarkPersistent(GameObject* object)
{
    GameObject* root = object;
    while (root->parentObject)
        root = root->parentObject;
    std::vector<GameObject*> stack { root };
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        o->keepOnLoad = true;
        for (auto* child : o->childObjects)
            stack.push_back(child);
    }
}

// Nothing is destroyed here; the object stays usable until ProcessDestructions runs. Null and
// already destroyed objects are ignored.
void World::DestroyObject(GameObject* object, float delay)
{
    if (!object || object->isDestroyed)
        return;
    if (delay > 0) {
        // The due time is in game time: a delay of 2 asked for at time 10 falls due at 12. The
        // weak pointer allows the object to go earlier, and destroyQueued stays unset so that an
        // immediate request still gets through.
        delayedDestroy.push_back({ object->weak_from_this(), Time::time() + delay });
        return;
    }
    if (object->destroyQueued)
        return;
    object->destroyQueued = true;
    pendingDestroy.push_back(object);
}

// The same component may be queued twice; ProcessDestructions skips it the second time by its
// isDestroyed flag.
void World::DestroyComponent(Component* component)
{
    if (component && !component->isDestroyed)
        pendingComponentDestroy.push_back(component);
}

void World::AtEndOfFrame(std::function<void()> fn)
{
    endOfFrameOnce.push_back(std::move(fn));
}

World::HookId World::AddEndOfFrameHook(std::function<void()> fn)
{
    // Both hook lists draw from one counter, so an id from one list matches nothing in the other.
    HookId id = nextHookId++;
    endOfFrameHooks.push_back(std::make_unique<Hook>(Hook { id, std::move(fn) }));
    return id;
}

void World::RemoveEndOfFrameHook(HookId id)
{
    RemoveHook(endOfFrameHooks, id);
}

World::HookId World::AddFrameHook(std::function<void()> fn)
{
    HookId id = nextHookId++;
    frameHooks.push_back(std::make_unique<Hook>(Hook { id, std::move(fn) }));
    return id;
}

void World::RemoveFrameHook(HookId id)
{
    RemoveHook(frameHooks, id);
}

// Only marks the hook, which keeps positions valid if RunHooks is in the middle of this list. An
// unknown id does nothing.
void World::RemoveHook(HookList& hooks, HookId id)
{
    for (auto& h : hooks)
        if (h->id == id)
            h->removed = true;
}

void World::RunHooks(HookList& hooks)
{
    // Hooks added by a hook wait for the next pass; a restart from inside one empties the list.
    const size_t n = hooks.size();
    for (size_t i = 0; i < n && i < hooks.size(); ++i) {
        Hook* h = hooks[i].get();
        if (!h->removed)
            h->fn();
    }
    std::erase_if(hooks, [](const std::unique_ptr<Hook>& h) { return h->removed; });
}

// ---- routines and timers ----

RoutineId World::StartRoutine(Component* owner, Routine routine)
{
    Routine::Handle h = routine.Release();
    if (!h || !owner || owner->isDestroyed)
        return 0;
    if (!owner->owner->activeInHierarchy()) {
        Log::Warn("World: routine not started on inactive object '{}'", owner->owner->name);
        h.destroy();
        return 0;
    }
    RoutineId id = nextRoutineId++;
    {
        OwnerScope scope(owner);
        h.resume();
    }
    if (h.done()) {
        ReportFailure(h, owner);
        h.destroy();
        return id;
    }
    routines.push_back({ id, owner, owner->weak_from_this(), h });
    return id;
}

void World::StopRoutine(RoutineId id)
{
    for (auto& r : routines)
        if (r.id == id && r.handle) {
            // The entry stays with a null handle until RunRoutines sweeps it, since erasing here
            // would shift the indexes that loop relies on.
            r.handle.destroy();
            r.handle = nullptr;
        }
}

void World::StopRoutines(Component* owner)
{
    for (auto& r : routines)
        if (r.owner == owner && r.handle) {
            r.handle.destroy();
            r.handle = nullptr;
        }
}

// A negative delay counts as zero, and a period of zero or less makes the timer fire once.
void World::AddTimer(Component* owner, std::function<void()> fn, float delay, float period)
{
    timers.push_back(
        { owner, owner->weak_from_this(), std::move(fn), Time::time() + (delay > 0 ? delay : 0), period });
}

void World::CancelTimers(Component* owner)
{
    for (auto& t : timers)
        if (t.owner == owner)
            t.cancelled = true;
}

bool World::HasTimers(const Component* owner) const
{
    return std::any_of(
        timers.begin(), timers.end(), [&](const TimerEntry& t) { return t.owner == owner && !t.cancelled; });
}

void World::RunTimers()
{
    // Timers added by a running timer land beyond this count and wait for the next frame, so a
    // timer that re-adds itself with no delay cannot loop forever.
    size_t n = timers.size();
    for (size_t i = 0; i < n; ++i) {
        if (timers[i].cancelled)
            continue;
        // The weak pointer has to be tested first, because the raw owner may already be freed.
        if (timers[i].alive.expired() || timers[i].owner->isDestroyed) {
            timers[i].cancelled = true;
            continue;
        }
        if (timers[i].due > Time::time())
            continue;
        // The next due time counts from the last due time, not from now, so lateness does not add
        // up: due at 1.0 with period 0.5 and run at 1.2, it is next due at 1.5. A timer fires at
        // most once per pass, so missed periods are made up one per frame.
        if (timers[i].period > 0)
            timers[i].due += timers[i].period;
        else
            timers[i].cancelled = true;
        // The entry may move while the timer runs (a new timer grows the list).
        auto fn = timers[i].fn;
        fn();
    }
    std::erase_if(timers, [](const TimerEntry& t) { return t.cancelled; });
}

// Called twice per frame. The normal pass resumes every kind of wait except EndOfFrame, and the
// end-of-frame pass resumes only that one.
void World::RunRoutines(bool endOfFrame)
{
    size_t n = routines.size();
    for (size_t i = 0; i < n; ++i) {
        Routine::Handle h = routines[i].handle;
        if (!h)
            continue;
        Component* owner = routines[i].owner;
        if (routines[i].alive.expired() || owner->isDestroyed || !owner->owner->activeInHierarchy()) {
            h.destroy();
            routines[i].handle = nullptr;
            continue;
        }
        const RoutineWait& w = h.promise().wait;
        bool ready = false;
        switch (w.kind) {
        case WaitKind::None:
            ready = !endOfFrame;
            break;
        case WaitKind::NextFrame:
            // A routine that noted frame 7 goes on once the count reads 8, so it cannot be resumed
            // twice in one frame.
            ready = !endOfFrame && Time::frameCount() > w.frame;
            break;
        case WaitKind::EndOfFrame:
            ready = endOfFrame;
            break;
        case WaitKind::ScaledTime:
            ready = !endOfFrame && Time::time() >= w.until;
            break;
        case WaitKind::RealTime:
            ready = !endOfFrame && Time::realtimeSinceStartup() >= w.until;
            break;
        case WaitKind::Predicate:
        case WaitKind::Child:
            // The predicate is asked again each normal pass until it says yes; an empty one never
            // becomes ready.
            ready = !endOfFrame && w.predicate && w.predicate();
            break;
        }
        if (!ready)
            continue;
        // Cleared before the resume because the routine records its next wait while it runs;
        // clearing afterwards would wipe that out.
        h.promise().wait = RoutineWait {};
        {
            OwnerScope scope(owner);
            h.resume();
        }
        if (h.done()) {
            ReportFailure(h, owner);
            h.destroy();
            // Index i is still this routine: new ones are only appended.
            routines[i].handle = nullptr;
        }
    }
    std::erase_if(routines, [](const RoutineEntry& r) { return !r.handle; });
}

// ---- the frame ----

void World::RunStarts()
{
    if (startQueue.empty())
        return;
    // Start may create components; they wait for the next pass. Components come back to the
    // queue when they are enabled again, so the queue is put back in the order they first
    // waited in.
    startsRunning.swap(startQueue);
    // Example: A with order 1 was skipped while disabled and is queued again behind C with order
    // 3; sorting puts A first. The queue is usually in order already, so that is checked before
    // sorting.
    auto earlier = [](const Component* a, const Component* b) { return a->startOrder < b->startOrder; };
    if (!std::is_sorted(startsRunning.begin(), startsRunning.end(), earlier))
        std::stable_sort(startsRunning.begin(), startsRunning.end(), earlier);
    for (Component* c : startsRunning) {
        c->queuedForStart = false;
        // One that cannot run now is queued again when it is enabled or its object activated.
        if (c->isDestroyed || c->started || !Runs(c))
            continue;
        // Set before the call, so that QueueStart turns the component away if Start disables and
        // enables it.
        c->started = true;
        c->Start();
    }
    startsRunning.clear();
}

template <void (Component::*Call)()> void World::RunPhase(Phase phase)
{
    // By position: a hook may add components, which join the end of the list; a restart from
    // inside one empties it.
    const std::vector<Component*>& list = phases[phase];
    const size_t n = list.size();
    for (size_t i = 0; i < n && i < list.size(); ++i) {
        Component* c = list[i];
        // The entry is null if the component was destroyed since the last sweep. The state is read
        // for each one in turn, as an earlier hook may have disabled it.
        if (c && c->started && Runs(c))
            (c->*Call)();
    }
}

void World::FixedSteps()
{
    fixedAccumulator += Time::deltaTime();
    // With a step of 0.02 the cap allows 16 steps in a frame, 0.32 in total, and the remaining
    // 0.0133 is carried over. Time beyond the cap is dropped.
    if (fixedAccumulator > kMaxCatchUp)
        fixedAccumulator = kMaxCatchUp;
    float step = Time::fixedDeltaTime();
    // The step must be above zero for this loop to end. Whatever is left, always less than one
    // step, counts toward the next frame.
    while (fixedAccumulator >= step) {
        fixedAccumulator -= step;
        float savedDelta = Time::scaledDelta;
        // FixedUpdate and physics see the fixed step as the scaled delta; the frame's own value is
        // put back after each step, before Update needs it.
        Time::scaledDelta = step;
        RunPhase<&Component::FixedUpdate>(kFixedUpdate);
        physics->Step(step);
        Time::scaledDelta = savedDelta;
    }
}

void World::Tick(float realDelta)
{
    // The clocks move first because every later stage compares its due times with them.
    Time::Advance(realDelta);
    RunStarts();
    FixedSteps();
    RunStarts();

    RunPhase<&Component::Update>(kUpdate);

    if (Platform::HasHttp())
        Platform::Http().Poll();
    RunHooks(frameHooks);
    RunTimers();
    RunRoutines(false);

    RunPhase<&Component::LateUpdate>(kLateUpdate);

    RunRoutines(true);
    // Work queued by this work waits for the next frame's end.
    endOfFrameRunning.swap(endOfFrameOnce);
    for (auto& fn : endOfFrameRunning)
        fn();
    endOfFrameRunning.clear();
    RunHooks(endOfFrameHooks);

    if (!delayedDestroy.empty()) {
        // With a delay of 0, DestroyObject adds to pendingDestroy only, so this list does not
        // change under the loop, and the object goes in the destruction pass just below.
        for (auto& d : delayedDestroy)
            if (d.due <= Time::time())
                if (auto o = d.object.lock())
                    DestroyObject(o.get(), 0);
        std::erase_if(delayedDestroy,
            [](const DelayedDestroy& d) { return d.object.expired() || d.due <= Time::time(); });
    }
    ProcessDestructions();

    if (!sceneSwitches.empty()) {
        // Scene switches come last, when no phase or hook loop is walking the lists. They are
        // moved out first, so a switch requested by a switch waits for the next frame.
        auto switches = std::move(sceneSwitches);
        sceneSwitches.clear();
        for (auto& fn : switches)
            fn();
    }
}

void World::Run(int frames, float dt)
{
    for (int i = 0; i < frames; ++i)
        Tick(dt);
}

bool World::RunUntil(const std::function<bool()>& done, float maxSeconds, float dt)
{
    float start = Time::realtimeSinceStartup();
    // The condition is looked at before the first tick and once more after the last one, so it may
    // succeed without a tick and gets a final chance when time is up.
    while (!done()) {
        if (Time::realtimeSinceStartup() - start >= maxSeconds)
            return false;
        Tick(dt);
    }
    return true;
}

// Lists a parent before its children, which is also the order in which their hooks run.
void World::CollectDestroyed(GameObject* object, std::vector<GameObject*>& out)
{
    out.push_back(object);
    for (auto* child : object->childObjects)
        CollectDestroyed(child, out);
}

void World::DestroyNow(GameObject* object)
{
    // Covers an object queued along with its parent: if the parent went first, the child is
    // already marked and is skipped.
    if (object->isDestroyed)
        return;
    std::vector<GameObject*> doomed;
    CollectDestroyed(object, doomed);
    for (auto* o : doomed) {
        // By position: OnDestroy may add components, which are not destroyed with this pass.
        auto& comps = o->componentList;
        const size_t n = comps.size();
        for (size_t i = 0; i < n && i < comps.size(); ++i) {
            Component* c = comps[i].get();
            if (c->isDestroyed)
                continue;
            StopRoutines(c);
            CancelTimers(c);
            // OnDisable is paired with an earlier OnEnable, and OnDestroy is called only after an
            // Awake. The component counts as destroyed only once both hooks are done.
            if (c->enabledNotified) {
                c->enabledNotified = false;
                c->OnDisable();
            }
            if (c->awoken)
                c->OnDestroy();
            c->isDestroyed = true;
            ForgetComponent(c);
        }
        o->isDestroyed = true;
    }
    // The object leaves the world at the end of this pass, components or not.
    updateListDirty = true;
    // Only the top object is detached, from a parent that lives on; links inside the doomed tree
    // go away with it.
    if (object->parentObject) {
        object->parentObject->ForgetChild(object);
        object->parentObject = nullptr;
    }
}

void World::ForgetComponent(Component* c)
{
    auto& members = classLists[c->classList].members;
    // The last member fills the gap. Forgetting A in [A, B, C] gives [C, B] with C now at slot 0.
    // The identity check skips a component that is no longer at its recorded slot.
    if (c->classSlot < members.size() && members[c->classSlot] == c) {
        members[c->classSlot] = members.back();
        members[c->classSlot]->classSlot = c->classSlot;
        members.pop_back();
    }
    for (int p = 0; p < 3; ++p) {
        auto& list = phases[p];
        // A null is left instead of erasing, so the recorded indexes of the others stay right and
        // a running RunPhase does not skip anyone.
        if ((c->hookMask & kPhaseHooks[p]) && c->phaseIndex[p] < list.size() && list[c->phaseIndex[p]] == c)
            list[c->phaseIndex[p]] = nullptr;
    }
    if (c->listensToTriggers() && c->owner->triggerListeners > 0)
        --c->owner->triggerListeners;
    updateListDirty = true;
}

void World::ProcessDestructions()
{
    // Components removed on their own are kept here until the lists that point at them are clean.
    std::vector<std::shared_ptr<Component>> graveyard;
    // Destroying may queue more destructions (OnDestroy of one object destroys another).
    for (int round = 0; round < 8 && (!pendingDestroy.empty() || !pendingComponentDestroy.empty()); ++round) {
        auto comps = std::move(pendingComponentDestroy);
        pendingComponentDestroy.clear();
        for (auto* c : comps) {
            if (c->isDestroyed)
                continue;
            StopRoutines(c);
            CancelTimers(c);
            if (c->enabledNotified) {
                c->enabledNotified = false;
                c->OnDisable();
            }
            if (c->awoken)
                c->OnDestroy();
            c->isDestroyed = true;
            ForgetComponent(c);
            auto& list = c->owner->componentList;
            // The reference is copied to the graveyard before the erase, because the object's list
            // may hold the last one and c is still needed below.
            for (auto& p : list)
                if (p.get() == c)
                    graveyard.push_back(p);
            std::erase_if(list, [c](const std::shared_ptr<Component>& p) { return p.get() == c; });
        }
        auto doomed = std::move(pendingDestroy);
        pendingDestroy.clear();
        for (auto* o : doomed)
            DestroyNow(o);
    }
    if (!updateListDirty)
        return;
    updateListDirty = false;
    // This reads each component's flag, so it must come before the objects are erased at the end,
    // which may free those components.
    std::erase_if(startQueue, [](Component* c) { return c->isDestroyed; });
    for (int p = 0; p < 3; ++p) {
        auto& list = phases[p];
        std::erase(list, nullptr);
        // Closing the gaps moves entries, so the indexes are written again: in [A, null, C], C
        // goes from 2 to 1. ForgetComponent relies on them.
        for (size_t i = 0; i < list.size(); ++i)
            list[i]->phaseIndex[p] = static_cast<uint32_t>(i);
    }
    std::erase_if(objects, [](const std::shared_ptr<GameObject>& o) { return o->isDestroyed; });
}

void World::RequestSceneSwitch(std::function<void()> doSwitch)
{
    sceneSwitches.push_back(std::move(doSwitch));
}

void World::DestroySceneObjects()
{
    // Only roots are queued, as DestroyNow takes their children along. A root queued before may
    // appear twice, which the isDestroyed test in DestroyNow absorbs.
    for (auto& o : objects)
        if (!o->keepOnLoad && !o->parentObject && !o->isDestroyed)
            pendingDestroy.push_back(o.get());
    ProcessDestructions();
}
