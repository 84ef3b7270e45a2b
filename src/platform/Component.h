#pragma once

#include "platform/Routine.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

class GameObject;
class Transform;
class Collider2D;

// A behaviour attached to a game object. The world calls the lifecycle hooks in its frame order:
// Awake when created (or when its object is first activated), OnEnable/OnDisable as it becomes
// active and enabled or not, Start before its first frame, then Update, FixedUpdate (every fixed
// step), LateUpdate, and OnDestroy when its object is destroyed. Routines and timers started on a
// component end silently when its object is destroyed; routines also end when the object is
// deactivated.
class Component : public std::enable_shared_from_this<Component> {
public:
    virtual ~Component() = default;
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    virtual void Awake() { }
    virtual void OnEnable() { }
    virtual void OnDisable() { }
    virtual void Start() { }
    virtual void Update() { }
    virtual void FixedUpdate() { }
    virtual void LateUpdate() { }
    virtual void OnDestroy() { }
    virtual void OnTriggerEnter2D(Collider2D& /*other*/) { }
    virtual void OnTriggerStay2D(Collider2D& /*other*/) { }
    virtual void OnTriggerExit2D(Collider2D& /*other*/) { }

    GameObject* gameObject() const { return owner; }
    Transform& transform() const;
    const std::string& name() const;

    bool enabled() const { return isEnabled; }
    void SetEnabled(bool value);
    bool isActiveAndEnabled() const;

    // Runs the routine up to its first wait at once, then resumes it from the world's frame loop.
    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();

    // Timers in scaled game time, tied to this component's life.
    void Invoke(std::function<void()> fn, float delay);
    void InvokeRepeating(std::function<void()> fn, float delay, float period);
    void CancelInvoke();
    bool IsInvoking() const;

    template <typename T> T* GetComponent() const;
    template <typename T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T> T* GetComponentInParent() const;

    bool destroyed() const { return isDestroyed; }

    // Which of the frame's hooks a component's class overrides. The world visits a component
    // only in the phases it has a hook for, and the physics tells only the components that
    // listen to trigger contacts; AddComponent finds them from the class at compile time.
    enum Hook : uint8_t {
        kHookStart = 1,
        kHookUpdate = 2,
        kHookFixedUpdate = 4,
        kHookLateUpdate = 8,
        kHookTriggers = 16,
    };
    template <typename T> static constexpr uint8_t HooksOf();
    // The world's number for a component class, given when its first component is added.
    static constexpr uint32_t kNoClassNumber = 0xffffffffu;
    template <typename T> static inline uint32_t classNumber = kNoClassNumber;
    uint8_t hooks() const { return hookMask; }
    // This component as a T, or null. Whether a class is a T is worked out once per class, so
    // lookups by type cost an index instead of a cast.
    template <typename T> T* As();
    bool listensToTriggers() const { return (hookMask & kHookTriggers) != 0; }

private:
    friend class GameObject;
    friend class World;
    GameObject* owner { nullptr };
    bool isEnabled { true };
    bool awoken { false };
    bool started { false };
    bool isDestroyed { false };
    // Whether OnEnable has run without a matching OnDisable.
    bool enabledNotified { false };
    // Whether the component waits in the world's start queue.
    bool queuedForStart { false };
    uint8_t hookMask { 0 };
    // When the component first waited for its Start: starts run in that order.
    uint64_t startOrder { 0 };
    // Positions in the world's Update, FixedUpdate and LateUpdate lists.
    uint32_t phaseIndex[3] { 0, 0, 0 };
    // The world's list of components of this class, and the place in it.
    uint32_t classList { 0 };
    uint32_t classSlot { 0 };
    // Order of adding, over the whole world.
    uint64_t sequence { 0 };
};

template <typename T> T* Component::As()
{
    if constexpr (!std::is_base_of_v<Component, T>) {
        return dynamic_cast<T*>(this);
    } else {
        // 0: not worked out yet, 1: a T, 2: not one.
        static std::vector<uint8_t> verdicts;
        if (classList >= verdicts.size())
            verdicts.resize(classList + 1, 0);
        uint8_t& verdict = verdicts[classList];
        if (verdict == 0)
            verdict = dynamic_cast<T*>(this) ? 1 : 2;
        return verdict == 1 ? static_cast<T*>(this) : nullptr;
    }
}

template <typename T> constexpr uint8_t Component::HooksOf()
{
    // A class that does not override a hook names the base's own member here.
    uint8_t mask = 0;
    if constexpr (!std::is_same_v<decltype(&T::Start), void (Component::*)()>)
        mask |= kHookStart;
    if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>)
        mask |= kHookUpdate;
    if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>)
        mask |= kHookFixedUpdate;
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>)
        mask |= kHookLateUpdate;
    using TriggerHook = void (Component::*)(Collider2D&);
    constexpr bool onEnter = !std::is_same_v<decltype(&T::OnTriggerEnter2D), TriggerHook>;
    constexpr bool onStay = !std::is_same_v<decltype(&T::OnTriggerStay2D), TriggerHook>;
    constexpr bool onExit = !std::is_same_v<decltype(&T::OnTriggerExit2D), TriggerHook>;
    if constexpr (onEnter || onStay || onExit)
        mask |= kHookTriggers;
    return mask;
}

// A weak handle to a component or object: empty once its object is destroyed and freed.
template <typename T> class Ref {
public:
    Ref() = default;
    Ref(T* target) { Reset(target); }
    Ref& operator=(T* target)
    {
        Reset(target);
        return *this;
    }
    void Reset(T* target)
    {
        ptr = target;
        if (target)
            weak = target->shared_from_this();
        else
            weak.reset();
    }
    T* get() const { return weak.expired() ? nullptr : ptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const T* other) const { return get() == other; }

private:
    T* ptr { nullptr };
    std::weak_ptr<const void> weak;
};
