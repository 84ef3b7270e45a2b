/*
 * Keeps the object tree in order on top of the World singleton, which creates objects, lists them
 * for lookups and carries out destruction; the parent and child pointers used here are plain and
 * own nothing. Each object has its own active flag and a cached inHierarchy, computed as its own
 * flag combined with its parent's cached state. SetActive and SetParent both end in
 * RefreshHierarchy, which carries that state down the subtree and reports changes to the world.
 * SetParent also moves the staticColliders totals from the old chain of ancestors to the new one.
 */
#include "platform/GameObject.h"

#include "platform/World.h"

#include <algorithm>
#include <iterator>

GameObject::GameObject(std::string objectName)
    : name(std::move(objectName))
{
    // Room for the few components most objects get (a tile has three), made at once instead of
    // growing one at a time.
    componentList.reserve(4);
}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(const std::string& name, GameObject* parent)
{
    return World::Get().CreateObject(name, parent);
}

// Walks the world's list and gives the first match, so with duplicate names the earlier object in
// that list wins. Inactive objects and those already marked destroyed are passed over.
GameObject* GameObject::Find(const std::string& name)
{
    for (const auto& o : World::Get().Objects())
        if (!o->isDestroyed && o->inHierarchy && o->name == name)
            return o.get();
    return nullptr;
}

GameObject* GameObject::FindWithTag(const std::string& tag)
{
    for (const auto& o : World::Get().Objects())
        if (!o->isDestroyed && o->inHierarchy && o->tag == tag)
            return o.get();
    return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(const std::string& tag)
{
    std::vector<GameObject*> out;
    for (const auto& o : World::Get().Objects())
        if (!o->isDestroyed && o->inHierarchy && o->tag == tag)
            out.push_back(o.get());
    return out;
}

void GameObject::SetActive(bool value)
{
    if (isActive == value)
        return;
    isActive = value;
    // A root has no parent to switch it off, so it counts as having an active one.
    RefreshHierarchy(parentObject ? parentObject->inHierarchy : true);
}

void GameObject::RefreshHierarchy(bool parentActive)
{
    bool now = parentActive && isActive;
    bool changed = now != inHierarchy;
    inHierarchy = now;
    // The world hears of this object before its children are refreshed, so notices run from parent
    // to child. An object switched off by its own flag does not change when its parent toggles,
    // and causes no notice.
    if (changed)
        World::Get().NotifyActiveChanged(this);
    for (auto* child : childObjects)
        child->RefreshHierarchy(inHierarchy);
}

void GameObject::SetParent(GameObject* newParent, bool worldPositionStays)
{
    if (newParent == parentObject || newParent == this)
        return;
    for (GameObject* up = newParent; up; up = up->parentObject)
        if (up == this)
            return; // would make a cycle
    // Read before the relinking, while the transform still resolves against the old parent; the
    // values are set again below once the new parent is in place.
    Vector3 worldPos = ownTransform.position();
    float worldRot = ownTransform.rotation();
    // Scenery counts move with the subtree, so that the new ancestors know they carry it.
    for (GameObject* up = parentObject; up && staticColliders > 0; up = up->parentObject)
        up->staticColliders -= staticColliders;
    if (parentObject)
        parentObject->ForgetChild(this);
    parentObject = newParent;
    if (newParent)
        newParent->childObjects.push_back(this);
    for (GameObject* up = parentObject; up && staticColliders > 0; up = up->parentObject)
        up->staticColliders += staticColliders;
    if (staticColliders > 0)
        ownTransform.Changed();
    if (worldPositionStays) {
        ownTransform.SetPosition(worldPos);
        ownTransform.SetRotation(worldRot);
    }
    // Under a parent the object takes on that parent's flag; moved to the root it keeps the one it
    // had.
    keepOnLoad = newParent ? newParent->keepOnLoad : keepOnLoad;
    RefreshHierarchy(newParent ? newParent->inHierarchy : true);
}

// Goes down one level per path part: "Panel/Close" looks for Panel among the direct children, then
// for Close below it. The first live child with the name is taken and there is no way back, so a
// second Panel is not tried when the first lacks Close. Inactive children are found too.
GameObject* GameObject::FindChild(const std::string& path) const
{
    const GameObject* at = this;
    size_t start = 0;
    while (at && start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        const GameObject* next = nullptr;
        for (auto* child : at->childObjects)
            if (!child->isDestroyed && child->name == part) {
                next = child;
                break;
            }
        at = next;
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return const_cast<GameObject*>(at == this ? nullptr : at);
}

void GameObject::SetAsLastSibling()
{
    if (!parentObject)
        return;
    auto& s = parentObject->childObjects;
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
    s.push_back(this);
}

void GameObject::SetAsFirstSibling()
{
    if (!parentObject)
        return;
    auto& s = parentObject->childObjects;
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
    s.insert(s.begin(), this);
}

// A root gives 0, the same as a first child, so check parent() where the difference matters.
size_t GameObject::GetSiblingIndex() const
{
    if (!parentObject)
        return 0;
    auto& s = parentObject->childObjects;
    return static_cast<size_t>(std::find(s.begin(), s.end(), this) - s.begin());
}

void GameObject::ForgetChild(GameObject* child)
{
    auto it = std::find(childObjects.rbegin(), childObjects.rend(), child);
    // A reverse iterator's base() points one past its element. With children a, b, c and b found,
    // it.base() is c and std::next(it).base() is b, the one to erase.
    if (it != childObjects.rend())
        childObjects.erase(std::next(it).base());
}

void GameObject::AttachComponent(std::shared_ptr<Component> c, uint8_t hooks, uint32_t& classNumber)
{
    c->owner = this;
    c->hookMask = hooks;
    if (c->listensToTriggers())
        ++triggerListeners;
    // Taken before the move below empties c. By the time the world registers the component, it has
    // its owner and hooks and is in the list.
    Component* raw = c.get();
    componentList.push_back(std::move(c));
    World::Get().RegisterComponent(raw, classNumber);
}

void Destroy(GameObject* object, float delay)
{
    if (object)
        World::Get().DestroyObject(object, delay);
}

void Destroy(Component* component)
{
    if (component)
        World::Get().DestroyComponent(component);
}

void DontDestroyOnLoad(GameObject* object)
{
    if (object)
        World::Get().MarkPersistent(object);
}
