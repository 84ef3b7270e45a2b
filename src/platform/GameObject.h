#pragma once

#include "platform/Component.h"
#include "platform/ObjectPool.h"
#include "platform/Transform.h"

#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

// A named, tagged object of the world with a transform, children and components. Objects are
// created through the world (GameObject::Create, Instantiate) and owned by it; Destroy takes
// effect at the end of the frame.
class GameObject : public std::enable_shared_from_this<GameObject> {
public:
    // Creates an empty, active object in the current scene, optionally under a parent.
    static GameObject* Create(const std::string& name, GameObject* parent = nullptr);

    // Lookups over active objects of the world, as a scene's code finds its objects.
    static GameObject* Find(const std::string& name);
    static GameObject* FindWithTag(const std::string& tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag);
    template <typename T> static T* FindObjectOfType(bool includeInactive = false);
    template <typename T> static std::vector<T*> FindObjectsOfType(bool includeInactive = false);

    explicit GameObject(std::string objectName);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    std::string name;
    std::string tag { "Untagged" };
    int layer { 0 };

    Transform& transform() { return ownTransform; }
    const Transform& transform() const { return ownTransform; }

    bool activeSelf() const { return isActive; }
    bool activeInHierarchy() const { return inHierarchy; }
    void SetActive(bool value);
    bool CompareTag(const std::string& t) const { return tag == t; }

    GameObject* parent() const { return parentObject; }
    const std::vector<GameObject*>& children() const { return childObjects; }
    size_t childCount() const { return childObjects.size(); }
    GameObject* GetChild(size_t index) const
    {
        return index < childObjects.size() ? childObjects[index] : nullptr;
    }
    // Moves the object under a new parent (null: the scene root), keeping its world position
    // when worldPositionStays.
    void SetParent(GameObject* newParent, bool worldPositionStays = true);
    // A child by name, or a path of names separated by "/", like "Panel/Close".
    GameObject* FindChild(const std::string& path) const;
    // The sibling order decides drawing order of UI: later siblings are on top.
    void SetAsLastSibling();
    void SetAsFirstSibling();
    size_t GetSiblingIndex() const;

    template <typename T, typename... Args> T* AddComponent(Args&&... args);
    template <typename T> T* GetComponent() const;
    template <typename T> std::vector<T*> GetComponents() const;
    template <typename T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <typename T> T* GetComponentInParent() const;
    using ComponentList
        = std::vector<std::shared_ptr<Component>, ObjectPool::Allocator<std::shared_ptr<Component>>>;
    const ComponentList& components() const { return componentList; }

    bool destroyed() const { return isDestroyed; }
    bool persistent() const { return keepOnLoad; }
    uint64_t id() const { return objectId; }

private:
    friend class World;
    friend class Component;
    friend class Physics2D;
    friend class Transform;
    void AttachComponent(std::shared_ptr<Component> c, uint8_t hooks, uint32_t& classNumber);
    // Takes a child out of the list. A stage is cleared last child first, so the search runs
    // from the end.
    void ForgetChild(GameObject* child);
    void RefreshHierarchy(bool parentActive);

    Transform ownTransform { this };
    GameObject* parentObject { nullptr };
    std::vector<GameObject*> childObjects;
    ComponentList componentList;
    bool isActive { true };
    bool inHierarchy { true };
    bool isDestroyed { false };
    bool keepOnLoad { false };
    // Waiting in the world's list of objects to destroy at the end of the frame.
    bool destroyQueued { false };
    uint64_t objectId { 0 };
    // Components here that listen to trigger contacts: the physics reports no contact that
    // neither side listens to.
    uint32_t triggerListeners { 0 };
    // Static colliders registered on this object and below it: moving such an object moves
    // scenery the physics keeps in its grid.
    uint32_t staticColliders { 0 };
};

// Every object of the world, in creation order.
const std::vector<std::shared_ptr<GameObject>>& AllWorldObjects();

namespace detail {
// Casts a component to the class a lookup asks for, or gives null.
using ComponentCast = void* (*)(Component*);
// The live components that cast to `asked`, on active objects unless includeInactive, in the
// order of a walk over the objects in creation order and each one's components in order. The
// world keeps its components by class, so a lookup visits only the classes that match.
void ComponentsOfType(const std::type_info& asked, ComponentCast cast, bool includeInactive, bool firstOnly,
    std::vector<void*>& out);
}

// Unity-style free functions for the world's objects.
void Destroy(GameObject* object, float delay = 0);
void Destroy(Component* component);
void DontDestroyOnLoad(GameObject* object);

// ---- templates ----

template <typename T, typename... Args> T* GameObject::AddComponent(Args&&... args)
{
    static_assert(std::is_base_of_v<Component, T>, "AddComponent takes a Component");
    auto c = ObjectPool::MakeShared<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    AttachComponent(std::move(c), Component::HooksOf<T>(), Component::classNumber<T>);
    return raw;
}

template <typename T> T* GameObject::GetComponent() const
{
    for (const auto& c : componentList)
        if (!c->isDestroyed)
            if (auto* t = c->template As<T>())
                return t;
    return nullptr;
}

template <typename T> std::vector<T*> GameObject::GetComponents() const
{
    std::vector<T*> out;
    for (const auto& c : componentList)
        if (!c->isDestroyed)
            if (auto* t = c->template As<T>())
                out.push_back(t);
    return out;
}

template <typename T> T* GameObject::GetComponentInChildren(bool includeInactive) const
{
    if (!includeInactive && !inHierarchy)
        return nullptr;
    if (auto* t = GetComponent<T>())
        return t;
    for (auto* child : childObjects)
        if (auto* t = child->GetComponentInChildren<T>(includeInactive))
            return t;
    return nullptr;
}

template <typename T> std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const
{
    std::vector<T*> out;
    if (!includeInactive && !inHierarchy)
        return out;
    for (auto* t : GetComponents<T>())
        out.push_back(t);
    for (auto* child : childObjects)
        for (auto* t : child->GetComponentsInChildren<T>(includeInactive))
            out.push_back(t);
    return out;
}

template <typename T> T* GameObject::GetComponentInParent() const
{
    for (const GameObject* o = this; o; o = o->parentObject)
        if (auto* t = o->GetComponent<T>())
            return t;
    return nullptr;
}

template <typename T> T* Component::GetComponent() const
{
    return owner ? owner->GetComponent<T>() : nullptr;
}

template <typename T> T* Component::GetComponentInChildren(bool includeInactive) const
{
    return owner ? owner->GetComponentInChildren<T>(includeInactive) : nullptr;
}

template <typename T> T* Component::GetComponentInParent() const
{
    return owner ? owner->GetComponentInParent<T>() : nullptr;
}

template <typename T> T* GameObject::FindObjectOfType(bool includeInactive)
{
    std::vector<void*> found;
    detail::ComponentsOfType(
        typeid(T), [](Component* c) -> void* { return c->As<T>(); }, includeInactive, true, found);
    return found.empty() ? nullptr : static_cast<T*>(found.front());
}

template <typename T> std::vector<T*> GameObject::FindObjectsOfType(bool includeInactive)
{
    std::vector<void*> found;
    detail::ComponentsOfType(
        typeid(T), [](Component* c) -> void* { return c->As<T>(); }, includeInactive, false, found);
    std::vector<T*> out;
    out.reserve(found.size());
    for (void* t : found)
        out.push_back(static_cast<T*>(t));
    return out;
}
