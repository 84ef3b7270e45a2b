#include "platform/Physics2D.h"

#include "platform/GameObject.h"
#include "platform/World.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float kCellSize = 2.0f;

int64_t CellCoord(float v) { return static_cast<int64_t>(std::floor(v / kCellSize)); }
int64_t CellKey(int64_t cx, int64_t cy) { return (cx << 32) ^ (cy & 0xffffffff); }

float ClampF(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

bool CircleBox(Vector2 c, float r, const Rect& b)
{
    float nx = ClampF(c.x, b.x, b.x + b.width);
    float ny = ClampF(c.y, b.y, b.y + b.height);
    float dx = c.x - nx, dy = c.y - ny;
    return dx * dx + dy * dy < r * r;
}

template <typename Fn>
void Dispatch(GameObject* target, Fn&& fn)
{
    if (!target || target->destroyed())
        return;
    // Copy: a callback may add or remove components.
    auto comps = target->components();
    for (auto& c : comps)
        if (c->isActiveAndEnabled())
            fn(*c);
}

enum class Contact { Enter, Stay, Exit };

void Notify(Collider2D* self, Collider2D* other, Contact kind)
{
    auto call = [&](GameObject* target) {
        Dispatch(target, [&](Component& c) {
            switch (kind) {
            case Contact::Enter: c.OnTriggerEnter2D(*other); break;
            case Contact::Stay: c.OnTriggerStay2D(*other); break;
            case Contact::Exit: c.OnTriggerExit2D(*other); break;
            }
        });
    };
    call(self->gameObject());
    if (auto* body = self->attachedRigidbody(); body && body->gameObject() != self->gameObject())
        call(body->gameObject());
}
}

// ---- colliders ----

Vector2 Collider2D::Center() const
{
    Vector3 p = gameObject()->transform().position();
    Vector3 s = gameObject()->transform().lossyScale();
    return { p.x + offset.x * s.x, p.y + offset.y * s.y };
}

Rect BoxCollider2D::Bounds() const
{
    Vector2 c = Center();
    Vector3 s = gameObject()->transform().lossyScale();
    float w = std::fabs(size.x * s.x), h = std::fabs(size.y * s.y);
    return { c.x - w / 2, c.y - h / 2, w, h };
}

float CircleCollider2D::WorldRadius() const
{
    Vector3 s = gameObject()->transform().lossyScale();
    return radius * std::max(std::fabs(s.x), std::fabs(s.y));
}

Rect CircleCollider2D::Bounds() const
{
    Vector2 c = Center();
    float r = WorldRadius();
    return { c.x - r, c.y - r, 2 * r, 2 * r };
}

bool Collider2D::Overlaps(const Collider2D& other) const
{
    if (IsCircle() && other.IsCircle()) {
        float r = WorldRadius() + other.WorldRadius();
        return (Center() - other.Center()).sqrMagnitude() < r * r;
    }
    if (IsCircle())
        return CircleBox(Center(), WorldRadius(), other.Bounds());
    if (other.IsCircle())
        return CircleBox(other.Center(), other.WorldRadius(), Bounds());
    return Bounds().Overlaps(other.Bounds());
}

bool Collider2D::OverlapPoint(Vector2 p) const
{
    if (IsCircle())
        return (Center() - p).sqrMagnitude() <= WorldRadius() * WorldRadius();
    return Bounds().Contains(p);
}

void Collider2D::OnEnable()
{
    body = GetComponentInParent<Rigidbody2D>();
    Physics2D::Get().Add(this);
}

void Collider2D::OnDisable() { Physics2D::Get().Remove(this); }

void Collider2D::OnDestroy() { Physics2D::Get().Remove(this); }

// ---- bodies ----

void Rigidbody2D::Awake() { Physics2D::Get().RefreshBodies(gameObject()); }

void Rigidbody2D::OnDestroy()
{
    velocity = {};
}

Vector2 Rigidbody2D::position() const { return gameObject()->transform().position().xy(); }

void Rigidbody2D::MovePosition(Vector2 p) { gameObject()->transform().SetPosition(p); }

// ---- the world's physics ----

Physics2D& Physics2D::Get() { return World::Get().Physics(); }

void Physics2D::Grid::Insert(uint32_t id, const Rect& r)
{
    for (int64_t cx = CellCoord(r.x); cx <= CellCoord(r.x + r.width); ++cx)
        for (int64_t cy = CellCoord(r.y); cy <= CellCoord(r.y + r.height); ++cy)
            cells[CellKey(cx, cy)].push_back(id);
}

template <typename F>
void Physics2D::Grid::Query(const Rect& r, F&& visit) const
{
    for (int64_t cx = CellCoord(r.x); cx <= CellCoord(r.x + r.width); ++cx)
        for (int64_t cy = CellCoord(r.y); cy <= CellCoord(r.y + r.height); ++cy)
            if (auto it = cells.find(CellKey(cx, cy)); it != cells.end())
                for (uint32_t id : it->second)
                    visit(id);
}

void Physics2D::Add(Collider2D* c)
{
    if (c->registered)
        return;
    c->registered = true;
    c->id = nextId++;
    colliders[c->id] = c;
    if (c->body)
        dynamicIds.push_back(c->id);
    else
        staticDirty = true;
}

void Physics2D::Remove(Collider2D* c)
{
    if (!c->registered)
        return;
    c->registered = false;
    uint32_t id = c->id;
    // Report the exits while both sides are still alive.
    std::vector<Collider2D*> partners;
    for (auto it = contacts.begin(); it != contacts.end();) {
        uint32_t a = static_cast<uint32_t>(*it >> 32), b = static_cast<uint32_t>(*it & 0xffffffff);
        if (a == id || b == id) {
            uint32_t other = a == id ? b : a;
            if (auto f = colliders.find(other); f != colliders.end())
                partners.push_back(f->second);
            it = contacts.erase(it);
        } else {
            ++it;
        }
    }
    colliders.erase(id);
    if (c->body)
        dynamicIds.erase(std::remove(dynamicIds.begin(), dynamicIds.end(), id), dynamicIds.end());
    else
        staticDirty = true;
    for (auto* other : partners) {
        if (colliders.count(other->id) == 0)
            continue;
        Notify(other, c, Contact::Exit);
        if (!c->gameObject()->destroyed())
            Notify(c, other, Contact::Exit);
    }
}

void Physics2D::RefreshBodies(GameObject* root)
{
    for (auto* c : root->GetComponentsInChildren<Collider2D>(true)) {
        if (!c->registered) {
            c->body = c->GetComponentInParent<Rigidbody2D>();
            continue;
        }
        Remove(c);
        c->body = c->GetComponentInParent<Rigidbody2D>();
        Add(c);
    }
}

void Physics2D::Clear()
{
    colliders.clear();
    staticIds.clear();
    staticBounds.clear();
    dynamicIds.clear();
    staticGrid.Clear();
    dynamicGrid.Clear();
    contacts.clear();
    staticDirty = true;
}

void Physics2D::RebuildStaticIfMoved()
{
    // Static colliders rarely move (a falling chest does); comparing their bounds is far cheaper
    // than rebuilding the grid every step.
    if (!staticDirty) {
        for (size_t i = 0; i < staticIds.size(); ++i) {
            auto it = colliders.find(staticIds[i]);
            if (it == colliders.end() || !(it->second->Bounds() == staticBounds[i])) {
                staticDirty = true;
                break;
            }
        }
    }
    if (!staticDirty)
        return;
    staticDirty = false;
    staticGrid.Clear();
    staticIds.clear();
    staticBounds.clear();
    for (auto& [id, c] : colliders) {
        if (c->body)
            continue;
        Rect b = c->Bounds();
        staticIds.push_back(id);
        staticBounds.push_back(b);
        staticGrid.Insert(id, b);
    }
}

std::vector<uint32_t> Physics2D::Candidates(const Rect& r)
{
    std::vector<uint32_t> out;
    staticGrid.Query(r, [&](uint32_t id) { out.push_back(id); });
    dynamicGrid.Query(r, [&](uint32_t id) { out.push_back(id); });
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

void Physics2D::PushOut(Collider2D* c)
{
    Transform& t = c->attachedRigidbody()->gameObject()->transform();
    for (int pass = 0; pass < 3; ++pass) {
        bool moved = false;
        Rect me = c->Bounds();
        staticGrid.Query(me, [&](uint32_t id) {
            auto it = colliders.find(id);
            if (it == colliders.end() || it->second->isTrigger)
                return;
            Collider2D* wall = it->second;
            me = c->Bounds();
            Rect w = wall->Bounds();
            if (!me.Overlaps(w) || !c->Overlaps(*wall))
                return;
            // Push along the axis of least overlap.
            float left = (me.x + me.width) - w.x;
            float right = (w.x + w.width) - me.x;
            float down = (me.y + me.height) - w.y;
            float up = (w.y + w.height) - me.y;
            float dx = left < right ? -left : right;
            float dy = down < up ? -down : up;
            Vector3 p = t.position();
            if (std::fabs(dx) < std::fabs(dy))
                p.x += dx;
            else
                p.y += dy;
            t.SetPosition(p);
            moved = true;
        });
        if (!moved)
            break;
    }
}

void Physics2D::Step(float dt)
{
    RebuildStaticIfMoved();

    // Move bodies by their velocity, then keep solid ones out of walls.
    std::vector<Collider2D*> dynamics;
    dynamics.reserve(dynamicIds.size());
    for (uint32_t id : dynamicIds)
        if (auto it = colliders.find(id); it != colliders.end())
            dynamics.push_back(it->second);
    std::unordered_set<Rigidbody2D*> movedBodies;
    for (auto* c : dynamics) {
        Rigidbody2D* b = c->attachedRigidbody();
        if (b && b->isActiveAndEnabled() && movedBodies.insert(b).second && (b->velocity.x != 0 || b->velocity.y != 0)) {
            Vector3 p = b->gameObject()->transform().position();
            b->gameObject()->transform().SetPosition(Vector3 { p.x + b->velocity.x * dt, p.y + b->velocity.y * dt, p.z });
        }
    }
    for (auto* c : dynamics)
        if (!c->isTrigger && !c->attachedRigidbody()->isKinematic)
            PushOut(c);

    dynamicGrid.Clear();
    for (auto* c : dynamics)
        dynamicGrid.Insert(c->id, c->Bounds());

    // Contacts this step: at least one side moves and at least one side is a trigger.
    std::unordered_set<uint64_t> now;
    for (auto* c : dynamics) {
        Rect r = c->Bounds();
        for (uint32_t otherId : Candidates(r)) {
            if (otherId == c->id)
                continue;
            Collider2D* o = colliders[otherId];
            if (!c->isTrigger && !o->isTrigger)
                continue;
            if (o->attachedRigidbody() && o->attachedRigidbody() == c->attachedRigidbody())
                continue;
            if (c->Overlaps(*o))
                now.insert(PairKey(c->id, otherId));
        }
    }

    struct Event {
        uint32_t a, b;
        Contact kind;
    };
    std::vector<Event> events;
    for (uint64_t key : now)
        events.push_back({ uint32_t(key >> 32), uint32_t(key & 0xffffffff), contacts.count(key) ? Contact::Stay : Contact::Enter });
    for (uint64_t key : contacts)
        if (!now.count(key))
            events.push_back({ uint32_t(key >> 32), uint32_t(key & 0xffffffff), Contact::Exit });
    // Enter before stay before exit keeps callbacks in a stable order from run to run.
    std::stable_sort(events.begin(), events.end(), [](const Event& x, const Event& y) {
        if (x.kind != y.kind)
            return static_cast<int>(x.kind) < static_cast<int>(y.kind);
        return x.a != y.a ? x.a < y.a : x.b < y.b;
    });
    contacts = std::move(now);

    for (const auto& e : events) {
        auto ia = colliders.find(e.a), ib = colliders.find(e.b);
        if (ia == colliders.end() || ib == colliders.end())
            continue; // removed by an earlier callback; its exits were reported then
        if (e.kind != Contact::Exit && !contacts.count(PairKey(e.a, e.b)))
            continue;
        Collider2D* a = ia->second;
        Collider2D* b = ib->second;
        Notify(a, b, e.kind);
        if (colliders.count(e.a) && colliders.count(e.b))
            Notify(b, a, e.kind);
    }
}

std::vector<uint32_t> Physics2D::QueryIds(const Rect& r)
{
    RebuildStaticIfMoved();
    // The dynamic grid is a step old, so bodies are all tested directly.
    std::vector<uint32_t> ids;
    staticGrid.Query(r, [&](uint32_t id) { ids.push_back(id); });
    ids.insert(ids.end(), dynamicIds.begin(), dynamicIds.end());
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

std::vector<Collider2D*> Physics2D::OverlapCircleAll(Vector2 center, float radius, bool includeTriggers)
{
    std::vector<Collider2D*> out;
    for (uint32_t id : QueryIds(Rect { center.x - radius, center.y - radius, 2 * radius, 2 * radius })) {
        auto it = colliders.find(id);
        if (it == colliders.end() || (!includeTriggers && it->second->isTrigger))
            continue;
        Collider2D* c = it->second;
        bool hit = c->IsCircle() ? (c->Center() - center).magnitude() < radius + c->WorldRadius()
                                 : CircleBox(center, radius, c->Bounds());
        if (hit)
            out.push_back(c);
    }
    return out;
}

std::vector<Collider2D*> Physics2D::OverlapBoxAll(Rect box, bool includeTriggers)
{
    std::vector<Collider2D*> out;
    for (uint32_t id : QueryIds(box)) {
        auto it = colliders.find(id);
        if (it == colliders.end() || (!includeTriggers && it->second->isTrigger))
            continue;
        Collider2D* c = it->second;
        bool hit = c->IsCircle() ? CircleBox(c->Center(), c->WorldRadius(), box) : c->Bounds().Overlaps(box);
        if (hit)
            out.push_back(c);
    }
    return out;
}

Collider2D* Physics2D::OverlapPoint(Vector2 p, bool includeTriggers)
{
    for (auto* c : OverlapBoxAll(Rect { p.x - 0.001f, p.y - 0.001f, 0.002f, 0.002f }, includeTriggers))
        if (c->OverlapPoint(p))
            return c;
    return nullptr;
}
