#pragma once

#include "platform/Routine.h"

#include <functional>
#include <memory>
#include <string>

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

    template <typename T>
    T* GetComponent() const;
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T>
    T* GetComponentInParent() const;

    bool destroyed() const { return isDestroyed; }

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
    size_t updateIndex { 0 };
};

// A weak handle to a component or object: empty once its object is destroyed and freed.
template <typename T>
class Ref {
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
