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
const bool registered = ProcessState::Register("World", [] { World::Get().Reset(); });

// Longest stretch of game time that fixed steps catch up on in one frame, so that a stalled
// frame does not turn into a spiral of physics steps.
constexpr float kMaxCatchUp = 0.3333f;

struct OwnerScope {
    Component* saved;
    explicit OwnerScope(Component* c)
        : saved(detail::currentRoutineOwner)
    {
        detail::currentRoutineOwner = c;
    }
    ~OwnerScope() { detail::currentRoutineOwner = saved; }
};

bool Runs(const Component* c)
{
    return c && c->isActiveAndEnabled();
}

// A routine that ended by throwing is logged and dropped; the game goes on.
void ReportFailure(Routine::Handle h, const Component* owner)
{
    if (!h.promise().error)
        return;
    try {
        std::rethrow_exception(h.promise().error);
    } catch (const std::exception& e) {
        Log::Error("World: routine on '{}' failed: {}", owner->gameObject()->name, e.what());
    } catch (...) {
        Log::Error("World: routine on '{}' failed", owner->gameObject()->name);
    }
}
}

const std::vector<std::shared_ptr<GameObject>>& AllWorldObjects() { return World::Get().Objects(); }

World& World::Get()
{
    static World world;
    return world;
}

World::World()
    : physics(std::make_unique<Physics2D>())
{
}

World::~World()
{
    for (auto& r : routines)
        if (r.handle)
            r.handle.destroy();
}

void World::Reset()
{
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
    updateList.clear();
    startQueue.clear();
    physics->Clear();
    // Objects go without their hooks, as they would when a process ends.
    auto doomed = std::move(objects);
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
    auto object = std::make_shared<GameObject>(name);
    object->objectId = nextObjectId++;
    GameObject* raw = object.get();
    objects.push_back(std::move(object));
    if (parent) {
        raw->parentObject = parent;
        parent->childObjects.push_back(raw);
        raw->keepOnLoad = parent->keepOnLoad;
        raw->inHierarchy = parent->inHierarchy && raw->isActive;
    }
    return raw;
}

void World::RegisterComponent(Component* c)
{
    c->updateIndex = updateList.size();
    updateList.push_back(c);
    if (!c->owner->activeInHierarchy())
        return; // Awake waits for the first activation
    c->awoken = true;
    c->Awake();
    if (c->isEnabled && !c->isDestroyed && c->owner->activeInHierarchy() && !c->enabledNotified) {
        c->enabledNotified = true;
        c->OnEnable();
    }
    startQueue.push_back(c);
}

void World::NotifyActiveChanged(GameObject* object)
{
    bool active = object->inHierarchy;
    auto comps = object->componentList;
    for (auto& c : comps) {
        if (c->isDestroyed)
            continue;
        if (active) {
            if (!c->awoken) {
                c->awoken = true;
                c->Awake();
                startQueue.push_back(c.get());
            }
            if (c->isEnabled && !c->enabledNotified && object->inHierarchy) {
                c->enabledNotified = true;
                c->OnEnable();
            }
        } else {
            StopRoutines(c.get());
            if (c->enabledNotified) {
                c->enabledNotified = false;
                c->OnDisable();
            }
        }
    }
}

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

void World::DestroyObject(GameObject* object, float delay)
{
    if (!object || object->isDestroyed)
        return;
    if (delay > 0) {
        delayedDestroy.push_back({ object->weak_from_this(), Time::time() + delay });
        return;
    }
    if (std::find(pendingDestroy.begin(), pendingDestroy.end(), object) == pendingDestroy.end())
        pendingDestroy.push_back(object);
}

void World::DestroyComponent(Component* component)
{
    if (component && !component->isDestroyed)
        pendingComponentDestroy.push_back(component);
}

void World::AtEndOfFrame(std::function<void()> fn) { endOfFrameOnce.push_back(std::move(fn)); }

World::HookId World::AddEndOfFrameHook(std::function<void()> fn)
{
    HookId id = nextHookId++;
    endOfFrameHooks[id] = std::move(fn);
    return id;
}

void World::RemoveEndOfFrameHook(HookId id) { endOfFrameHooks.erase(id); }

World::HookId World::AddFrameHook(std::function<void()> fn)
{
    HookId id = nextHookId++;
    frameHooks[id] = std::move(fn);
    return id;
}

void World::RemoveFrameHook(HookId id) { frameHooks.erase(id); }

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

void World::AddTimer(Component* owner, std::function<void()> fn, float delay, float period)
{
    timers.push_back({ owner, owner->weak_from_this(), std::move(fn), Time::time() + (delay > 0 ? delay : 0), period });
}

void World::CancelTimers(Component* owner)
{
    for (auto& t : timers)
        if (t.owner == owner)
            t.cancelled = true;
}

bool World::HasTimers(const Component* owner) const
{
    return std::any_of(timers.begin(), timers.end(), [&](const TimerEntry& t) { return t.owner == owner && !t.cancelled; });
}

void World::RunTimers()
{
    size_t n = timers.size();
    for (size_t i = 0; i < n; ++i) {
        if (timers[i].cancelled)
            continue;
        if (timers[i].alive.expired() || timers[i].owner->isDestroyed) {
            timers[i].cancelled = true;
            continue;
        }
        if (timers[i].due > Time::time())
            continue;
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
        case WaitKind::None: ready = !endOfFrame; break;
        case WaitKind::NextFrame: ready = !endOfFrame && Time::frameCount() > w.frame; break;
        case WaitKind::EndOfFrame: ready = endOfFrame; break;
        case WaitKind::ScaledTime: ready = !endOfFrame && Time::time() >= w.until; break;
        case WaitKind::RealTime: ready = !endOfFrame && Time::realtimeSinceStartup() >= w.until; break;
        case WaitKind::Predicate:
        case WaitKind::Child: ready = !endOfFrame && w.predicate && w.predicate(); break;
        }
        if (!ready)
            continue;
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
    // Start may create components; they wait for the next pass.
    auto queue = std::move(startQueue);
    startQueue.clear();
    for (auto* c : queue) {
        if (c->isDestroyed || c->started)
            continue;
        if (!Runs(c)) {
            startQueue.push_back(c);
            continue;
        }
        c->started = true;
        c->Start();
    }
}

void World::FixedSteps()
{
    fixedAccumulator += Time::deltaTime();
    if (fixedAccumulator > kMaxCatchUp)
        fixedAccumulator = kMaxCatchUp;
    float step = Time::fixedDeltaTime();
    while (fixedAccumulator >= step) {
        fixedAccumulator -= step;
        float savedDelta = Time::scaledDelta;
        Time::scaledDelta = step;
        size_t n = updateList.size();
        for (size_t i = 0; i < n; ++i) {
            Component* c = updateList[i];
            if (c && c->started && Runs(c))
                c->FixedUpdate();
        }
        physics->Step(step);
        Time::scaledDelta = savedDelta;
    }
}

void World::Tick(float realDelta)
{
    Time::Advance(realDelta);
    RunStarts();
    FixedSteps();
    RunStarts();

    size_t n = updateList.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = updateList[i];
        if (c && c->started && Runs(c))
            c->Update();
    }

    if (Platform::HasHttp())
        Platform::Http().Poll();
    if (!frameHooks.empty()) {
        auto hooks = frameHooks;
        for (auto& [id, fn] : hooks)
            fn();
    }
    RunTimers();
    RunRoutines(false);

    n = updateList.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = updateList[i];
        if (c && c->started && Runs(c))
            c->LateUpdate();
    }

    RunRoutines(true);
    auto once = std::move(endOfFrameOnce);
    endOfFrameOnce.clear();
    for (auto& fn : once)
        fn();
    if (!endOfFrameHooks.empty()) {
        auto hooks = endOfFrameHooks;
        for (auto& [id, fn] : hooks)
            fn();
    }

    for (auto& d : delayedDestroy)
        if (d.due <= Time::time())
            if (auto o = d.object.lock())
                DestroyObject(o.get(), 0);
    std::erase_if(delayedDestroy, [](const DelayedDestroy& d) { return d.object.expired() || d.due <= Time::time(); });
    ProcessDestructions();

    auto switches = std::move(sceneSwitches);
    sceneSwitches.clear();
    for (auto& fn : switches)
        fn();
}

void World::Run(int frames, float dt)
{
    for (int i = 0; i < frames; ++i)
        Tick(dt);
}

bool World::RunUntil(const std::function<bool()>& done, float maxSeconds, float dt)
{
    float start = Time::realtimeSinceStartup();
    while (!done()) {
        if (Time::realtimeSinceStartup() - start >= maxSeconds)
            return false;
        Tick(dt);
    }
    return true;
}

void World::CollectDestroyed(GameObject* object, std::vector<GameObject*>& out)
{
    out.push_back(object);
    for (auto* child : object->childObjects)
        CollectDestroyed(child, out);
}

void World::DestroyNow(GameObject* object)
{
    if (object->isDestroyed)
        return;
    std::vector<GameObject*> doomed;
    CollectDestroyed(object, doomed);
    for (auto* o : doomed) {
        auto comps = o->componentList;
        for (auto& c : comps) {
            if (c->isDestroyed)
                continue;
            StopRoutines(c.get());
            CancelTimers(c.get());
            if (c->enabledNotified) {
                c->enabledNotified = false;
                c->OnDisable();
            }
            if (c->awoken)
                c->OnDestroy();
            c->isDestroyed = true;
            if (c->updateIndex < updateList.size() && updateList[c->updateIndex] == c.get())
                updateList[c->updateIndex] = nullptr;
            updateListDirty = true;
        }
        o->isDestroyed = true;
    }
    if (object->parentObject) {
        auto& s = object->parentObject->childObjects;
        s.erase(std::remove(s.begin(), s.end(), object), s.end());
        object->parentObject = nullptr;
    }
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
            if (c->updateIndex < updateList.size() && updateList[c->updateIndex] == c)
                updateList[c->updateIndex] = nullptr;
            auto& list = c->owner->componentList;
            for (auto& p : list)
                if (p.get() == c)
                    graveyard.push_back(p);
            std::erase_if(list, [c](const std::shared_ptr<Component>& p) { return p.get() == c; });
            updateListDirty = true;
        }
        auto doomed = std::move(pendingDestroy);
        pendingDestroy.clear();
        for (auto* o : doomed)
            DestroyNow(o);
    }
    if (!updateListDirty)
        return;
    updateListDirty = false;
    std::erase_if(startQueue, [](Component* c) { return c->isDestroyed; });
    std::erase(updateList, nullptr);
    for (size_t i = 0; i < updateList.size(); ++i)
        updateList[i]->updateIndex = i;
    std::erase_if(objects, [](const std::shared_ptr<GameObject>& o) { return o->isDestroyed; });
}

void World::RequestSceneSwitch(std::function<void()> doSwitch) { sceneSwitches.push_back(std::move(doSwitch)); }

void World::DestroySceneObjects()
{
    for (auto& o : objects)
        if (!o->keepOnLoad && !o->parentObject && !o->isDestroyed)
            pendingDestroy.push_back(o.get());
    ProcessDestructions();
}
