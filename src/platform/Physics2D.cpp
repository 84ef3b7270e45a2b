#include "platform/Physics2D.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/World.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {
constexpr float kCellSize = 2.0f;
// A static collider over more cells than this is tested by every query instead.
constexpr int64_t kMostCellsPerCollider = 1024;
// The most two bodies are pushed apart in one pass, well under the depth of a wall tile.
constexpr float kMostPushPerPair = 0.2f;
// Passes over the pairs of bodies in one step.
constexpr int kSettlePasses = 4;
// How much nearer two bodies may come while a crowd settles within one step; those that come
// nearer still are parted at the next step.
constexpr float kSettleReach = kMostPushPerPair;
// Walls met one after another, deepest first.
constexpr int kWallPasses = 4;
// How far around a body walls are gathered before it is put out of them.
constexpr float kWallMargin = 0.25f;

// Whether a rectangle's cells can be counted: far out or broken numbers (a body that flew off,
// a scale of infinity) are tested one by one instead.
bool Griddable(const Rect& r)
{
    constexpr float kFar = 1e9f;
    return std::fabs(r.x) < kFar && std::fabs(r.y) < kFar && r.width >= 0 && r.width < kFar && r.height >= 0
        && r.height < kFar;
}

int64_t CellCoord(float v)
{
    return static_cast<int64_t>(std::floor(v / kCellSize));
}
int64_t CellKey(int64_t cx, int64_t cy)
{
    return (cx << 32) ^ (cy & 0xffffffff);
}

size_t CellHash(int64_t key)
{
    auto h = static_cast<uint64_t>(key) * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(h ^ (h >> 29));
}

float ClampF(float v, float lo, float hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

bool CircleBox(Vector2 c, float r, const Rect& b)
{
    float nx = ClampF(c.x, b.x, b.x + b.width);
    float ny = ClampF(c.y, b.y, b.y + b.height);
    float dx = c.x - nx, dy = c.y - ny;
    return dx * dx + dy * dy < r * r;
}

Rect Grow(const Rect& r, float by)
{
    return { r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by };
}

// How far, and which way, a circle must move to stand clear of a box: along the line from the
// box's nearest point, so that it rolls round corners instead of catching on them.
Vector2 CircleOutOfBox(Vector2 c, float r, const Rect& b)
{
    const float nx = ClampF(c.x, b.x, b.x + b.width);
    const float ny = ClampF(c.y, b.y, b.y + b.height);
    const Vector2 d { c.x - nx, c.y - ny };
    const float dd = d.sqrMagnitude();
    if (dd > 0) {
        if (dd >= r * r)
            return {};
        const float dist = std::sqrt(dd);
        return d * ((r - dist) / dist);
    }
    // The centre is inside the box: out through the nearest side.
    const float left = c.x - b.x, right = b.x + b.width - c.x;
    const float down = c.y - b.y, up = b.y + b.height - c.y;
    const float least = std::min(std::min(left, right), std::min(down, up));
    if (least == left)
        return { -(left + r), 0 };
    if (least == right)
        return { right + r, 0 };
    if (least == down)
        return { 0, -(down + r) };
    return { 0, up + r };
}

// Boxes part along the axis of least overlap.
Vector2 BoxOutOfBox(const Rect& a, const Rect& b)
{
    if (!a.Overlaps(b))
        return {};
    const float left = (a.x + a.width) - b.x;
    const float right = (b.x + b.width) - a.x;
    const float down = (a.y + a.height) - b.y;
    const float up = (b.y + b.height) - a.y;
    const float dx = left < right ? -left : right;
    const float dy = down < up ? -down : up;
    return std::fabs(dx) < std::fabs(dy) ? Vector2 { dx, 0 } : Vector2 { 0, dy };
}

void MoveBy(Rigidbody2D* body, Vector2 d)
{
    Transform& t = body->gameObject()->transform();
    const Vector3 p = t.position();
    t.SetPosition(Vector3 { p.x + d.x, p.y + d.y, p.z });
}

float InverseMass(const Rigidbody2D* body)
{
    return body->mass > 0 ? 1 / body->mass : 1;
}
}

bool Physics2D::Shape::Overlaps(const Shape& o) const
{
    if (circle && o.circle) {
        const float r = radius + o.radius;
        return (centre - o.centre).sqrMagnitude() < r * r;
    }
    if (circle)
        return CircleBox(centre, radius, o.box);
    if (o.circle)
        return CircleBox(o.centre, o.radius, box);
    return box.Overlaps(o.box);
}

Vector2 Physics2D::Shape::Separation(const Shape& o, float gap) const
{
    if (circle && o.circle) {
        const Vector2 d = centre - o.centre;
        const float reach = radius + o.radius + gap;
        const float dd = d.sqrMagnitude();
        if (dd >= reach * reach)
            return {};
        if (dd < 1e-12f)
            return { reach, 0 }; // on the same spot: apart along x
        const float dist = std::sqrt(dd);
        return d * ((reach - dist) / dist);
    }
    if (circle)
        return CircleOutOfBox(centre, radius + gap, o.box);
    if (o.circle)
        return CircleOutOfBox(o.centre, o.radius + gap, box) * -1.f;
    return BoxOutOfBox(Grow(box, gap), o.box);
}

Physics2D::Shape Physics2D::ShapeOf(const Collider2D& c)
{
    Shape s;
    s.circle = c.IsCircle();
    s.box = c.Bounds();
    s.centre = { s.box.x + s.box.width / 2, s.box.y + s.box.height / 2 };
    s.radius = s.circle ? s.box.width / 2 : 0;
    return s;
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

void Collider2D::OnDisable()
{
    Physics2D::Get().Remove(this);
}

void Collider2D::OnDestroy()
{
    Physics2D::Get().Remove(this);
}

// ---- bodies ----

void Rigidbody2D::Awake()
{
    Physics2D::Get().RefreshBodies(gameObject());
}

void Rigidbody2D::OnDestroy()
{
    velocity = {};
}

Vector2 Rigidbody2D::position() const
{
    return gameObject()->transform().position().xy();
}

void Rigidbody2D::MovePosition(Vector2 p)
{
    gameObject()->transform().SetPosition(p);
}

// ---- layers ----

void Physics2D::ResetLayers()
{
    for (int a = 0; a < kLayerCount; ++a) {
        contactMask[a] = kAllLayers;
        bodyMask[a] = 0;
        for (int b = 0; b < kLayerCount; ++b)
            bodyGap[a][b] = 0;
    }
    widestGap = 0;
}

namespace {
bool ValidLayers(int a, int b, const char* what)
{
    if (a >= 0 && a < Physics2D::kLayerCount && b >= 0 && b < Physics2D::kLayerCount)
        return true;
    Log::Error("Physics2D: {} for layers {} and {} ignored, layers are 0 to {}", what, a, b,
        Physics2D::kLayerCount - 1);
    return false;
}
}

void Physics2D::SetLayerContacts(int a, int b, bool reported)
{
    if (!ValidLayers(a, b, "contacts"))
        return;
    const uint32_t bitA = 1u << a, bitB = 1u << b;
    contactMask[a] = reported ? contactMask[a] | bitB : contactMask[a] & ~bitB;
    contactMask[b] = reported ? contactMask[b] | bitA : contactMask[b] & ~bitA;
}

bool Physics2D::LayerContacts(int a, int b) const
{
    return a >= 0 && a < kLayerCount && b >= 0 && b < kLayerCount && (contactMask[a] >> b & 1u);
}

void Physics2D::SetLayerBodies(int a, int b, bool keepApart, float gap)
{
    if (!ValidLayers(a, b, "bodies"))
        return;
    if (!(gap >= 0) || gap > 10) {
        Log::Error(
            "Physics2D: gap {} between bodies of layers {} and {} is outside 0 to 10, 0 used", gap, a, b);
        gap = 0;
    }
    const uint32_t bitA = 1u << a, bitB = 1u << b;
    bodyMask[a] = keepApart ? bodyMask[a] | bitB : bodyMask[a] & ~bitB;
    bodyMask[b] = keepApart ? bodyMask[b] | bitA : bodyMask[b] & ~bitA;
    bodyGap[a][b] = bodyGap[b][a] = keepApart ? gap : 0;
    widestGap = 0;
    for (int i = 0; i < kLayerCount; ++i)
        for (int j = 0; j < kLayerCount; ++j)
            widestGap = std::max(widestGap, bodyGap[i][j]);
}

bool Physics2D::LayerBodiesKeepApart(int a, int b) const
{
    return a >= 0 && a < kLayerCount && b >= 0 && b < kLayerCount && (bodyMask[a] >> b & 1u);
}

float Physics2D::LayerBodiesGap(int a, int b) const
{
    return LayerBodiesKeepApart(a, b) ? bodyGap[a][b] : 0;
}

uint32_t Physics2D::LayerOf(const Collider2D* c)
{
    const auto layer = static_cast<uint32_t>(c->gameObject()->layer);
    return layer < kLayerCount ? layer : 0;
}

bool Physics2D::Listens(const Collider2D* c)
{
    return c->gameObject()->triggerListeners > 0 || (c->body && c->body->gameObject()->triggerListeners > 0);
}

// ---- the world's physics ----

Physics2D& Physics2D::Get()
{
    return World::Get().Physics();
}

void Physics2D::Notify(Collider2D* self, Collider2D* other, Kind kind)
{
    auto call = [&](GameObject* target) {
        if (!target || target->destroyed() || target->triggerListeners == 0)
            return;
        // By position, not a copy: a callback may add components, which hear from the next
        // contact on. Nothing leaves the list before the end of the frame.
        const auto& comps = target->componentList;
        const size_t n = comps.size();
        for (size_t i = 0; i < n && i < comps.size(); ++i) {
            Component* c = comps[i].get();
            if (!c->listensToTriggers() || !c->isActiveAndEnabled())
                continue;
            switch (kind) {
            case Kind::Enter:
                c->OnTriggerEnter2D(*other);
                break;
            case Kind::Stay:
                c->OnTriggerStay2D(*other);
                break;
            case Kind::Exit:
                c->OnTriggerExit2D(*other);
                break;
            }
        }
    };
    call(self->gameObject());
    if (auto* body = self->attachedRigidbody(); body && body->gameObject() != self->gameObject())
        call(body->gameObject());
}

void Physics2D::Add(Collider2D* c)
{
    if (c->registered)
        return;
    c->registered = true;
    c->id = nextId++;
    const int layer = c->gameObject()->layer;
    if (layer < 0 || layer >= kLayerCount)
        Log::Error("Physics2D: '{}' is on layer {}, outside 0 to {}; it counts as layer 0",
            c->gameObject()->name, layer, kLayerCount - 1);
    if (c->body) {
        dynamics.push_back(c);
        return;
    }
    c->staticSlot = static_cast<uint32_t>(statics.size());
    statics.push_back(c);
    staticDirty = true;
    for (GameObject* o = c->gameObject(); o; o = o->parent())
        ++o->staticColliders;
}

void Physics2D::Remove(Collider2D* c)
{
    if (!c->registered)
        return;
    c->registered = false;
    if (c->body) {
        dynamics.erase(std::find(dynamics.begin(), dynamics.end(), c));
    } else {
        const uint32_t slot = c->staticSlot;
        statics[slot] = statics.back();
        statics[slot]->staticSlot = slot;
        statics.pop_back();
        staticDirty = true;
        for (GameObject* o = c->gameObject(); o; o = o->parent())
            if (o->staticColliders > 0)
                --o->staticColliders;
    }
    // Report the exits while both sides are still alive.
    std::vector<Collider2D*> partners;
    std::erase_if(contacts, [&](const Contact& k) {
        if (k.a != c && k.b != c)
            return false;
        partners.push_back(k.a == c ? k.b : k.a);
        return true;
    });
    for (auto* other : partners) {
        if (!other->registered)
            continue;
        Notify(other, c, Kind::Exit);
        if (!c->gameObject()->destroyed())
            Notify(c, other, Kind::Exit);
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
    statics.clear();
    staticShapes.clear();
    staticSeen.clear();
    cells.clear();
    cellItems.clear();
    hugeStatics.clear();
    dynamics.clear();
    moving.clear();
    contacts.clear();
    found.clear();
    staticDirty = true;
}

// ---- scenery ----

void Physics2D::RebuildStatics()
{
    staticDirty = false;
    const size_t n = statics.size();
    staticShapes.resize(n);
    staticSeen.assign(n, 0);
    seenStamp = 0;
    hugeStatics.clear();
    cellItems.clear();
    int64_t entries = 0;
    for (size_t i = 0; i < n; ++i) {
        staticShapes[i] = ShapeOf(*statics[i]);
        const Rect& b = staticShapes[i].box;
        const int64_t span = Griddable(b) ? (CellCoord(b.x + b.width) - CellCoord(b.x) + 1)
                * (CellCoord(b.y + b.height) - CellCoord(b.y) + 1)
                                          : kMostCellsPerCollider + 1;
        if (span > kMostCellsPerCollider)
            hugeStatics.push_back(static_cast<uint32_t>(i));
        else
            entries += span;
    }
    size_t tableSize = 16;
    while (tableSize < static_cast<size_t>(entries) * 2)
        tableSize *= 2;
    cells.assign(tableSize, Cell { 0, 0, 0 });
    const size_t mask = tableSize - 1;
    auto slotOf = [&](int64_t key) -> Cell& {
        for (size_t at = CellHash(key) & mask;; at = (at + 1) & mask)
            if (cells[at].count == 0 || cells[at].key == key)
                return cells[at];
    };
    auto eachCell = [&](size_t i, auto&& fn) {
        const Rect& b = staticShapes[i].box;
        for (int64_t cx = CellCoord(b.x); cx <= CellCoord(b.x + b.width); ++cx)
            for (int64_t cy = CellCoord(b.y); cy <= CellCoord(b.y + b.height); ++cy)
                fn(CellKey(cx, cy));
    };
    size_t hugeAt = 0;
    auto gridded = [&](size_t i) {
        if (hugeAt < hugeStatics.size() && hugeStatics[hugeAt] == i) {
            ++hugeAt;
            return false;
        }
        return true;
    };
    // Count what each cell holds (a cell with none is a free slot), give each cell its run of
    // the list, then fill the runs.
    for (size_t i = 0; i < n; ++i)
        if (gridded(i))
            eachCell(i, [&](int64_t key) {
                Cell& cell = slotOf(key);
                cell.key = key;
                ++cell.count;
            });
    uint32_t start = 0;
    for (Cell& cell : cells) {
        cell.start = start;
        start += cell.count;
    }
    cellItems.resize(start);
    hugeAt = 0;
    fillCounts.assign(tableSize, 0);
    for (size_t i = 0; i < n; ++i)
        if (gridded(i))
            eachCell(i, [&](int64_t key) {
                Cell& cell = slotOf(key);
                cellItems[cell.start + fillCounts[static_cast<size_t>(&cell - cells.data())]++]
                    = static_cast<uint32_t>(i);
            });
}

const Physics2D::Cell* Physics2D::FindCell(int64_t key) const
{
    if (cells.empty())
        return nullptr;
    const size_t mask = cells.size() - 1;
    for (size_t at = CellHash(key) & mask;; at = (at + 1) & mask) {
        const Cell& cell = cells[at];
        if (cell.count == 0)
            return nullptr;
        if (cell.key == key)
            return &cell;
    }
}

template <typename F> void Physics2D::QueryStatics(const Rect& r, F&& visit)
{
    if (statics.empty())
        return;
    if (++seenStamp == 0) {
        std::fill(staticSeen.begin(), staticSeen.end(), 0);
        seenStamp = 1;
    }
    auto once = [&](uint32_t i) {
        if (staticSeen[i] == seenStamp)
            return;
        staticSeen[i] = seenStamp;
        visit(i);
    };
    const bool griddable = Griddable(r);
    const int64_t x0 = griddable ? CellCoord(r.x) : 0, x1 = griddable ? CellCoord(r.x + r.width) : 0;
    const int64_t y0 = griddable ? CellCoord(r.y) : 0, y1 = griddable ? CellCoord(r.y + r.height) : 0;
    if (!griddable || (x1 - x0 + 1) * (y1 - y0 + 1) > static_cast<int64_t>(statics.size())) {
        // A query wider than the scenery is cheaper over the whole list.
        for (uint32_t i = 0; i < statics.size(); ++i)
            once(i);
        return;
    }
    for (int64_t cx = x0; cx <= x1; ++cx)
        for (int64_t cy = y0; cy <= y1; ++cy)
            if (const Cell* cell = FindCell(CellKey(cx, cy)))
                for (uint32_t k = 0; k < cell->count; ++k)
                    once(cellItems[cell->start + k]);
    for (uint32_t i : hugeStatics)
        once(i);
}

// ---- a step ----

Physics2D::Shape Physics2D::Now(const Moving& m)
{
    Shape s = m.shape;
    const Vector2 d = m.c->body->shift;
    s.centre = s.centre + d;
    s.box.x += d.x;
    s.box.y += d.y;
    return s;
}

void Physics2D::MoveBodies(float dt)
{
    moving.clear();
    // A body with several colliders moves once.
    for (Collider2D* c : dynamics) {
        Rigidbody2D* b = c->body;
        b->shift = {};
        if (!b->isActiveAndEnabled() || b->movedInStep == stepCount)
            continue;
        b->movedInStep = stepCount;
        if (b->velocity.x != 0 || b->velocity.y != 0)
            MoveBy(b, b->velocity * dt);
    }
    // Where each collider is now; the pushes below move these shapes and their bodies' shift,
    // and the transforms take the shift once, at the end.
    for (Collider2D* c : dynamics)
        moving.push_back({ c, ShapeOf(*c), LayerOf(c), Listens(c) });
}

void Physics2D::KeepBodiesApart()
{
    solids.clear();
    for (uint32_t i = 0; i < moving.size(); ++i) {
        const Moving& m = moving[i];
        if (m.c->isTrigger || m.c->body->isKinematic || bodyMask[m.layer] == 0)
            continue;
        solids.push_back(i);
    }
    if (solids.size() < 2)
        return;
    // The pairs near enough to meet within this step, found once by a sweep along x.
    solidBoxes.resize(moving.size());
    for (uint32_t i : solids)
        solidBoxes[i] = Grow(moving[i].shape.box, widestGap / 2 + kSettleReach);
    std::sort(solids.begin(), solids.end(), [&](uint32_t a, uint32_t b) {
        return solidBoxes[a].x != solidBoxes[b].x ? solidBoxes[a].x < solidBoxes[b].x : a < b;
    });
    bodyPairs.clear();
    for (size_t i = 0; i < solids.size(); ++i) {
        const Moving& a = moving[solids[i]];
        const Rect& boxA = solidBoxes[solids[i]];
        for (size_t j = i + 1; j < solids.size(); ++j) {
            const Moving& b = moving[solids[j]];
            const Rect& boxB = solidBoxes[solids[j]];
            if (boxB.x >= boxA.x + boxA.width)
                break;
            if (boxB.y >= boxA.y + boxA.height || boxA.y >= boxB.y + boxB.height)
                continue;
            if (!(bodyMask[a.layer] >> b.layer & 1u) || a.c->body == b.c->body)
                continue;
            bodyPairs.push_back({ solids[i], solids[j] });
        }
    }
    // A few passes over the pairs, so that a push in a crowd that lands a body in its next
    // neighbour is settled too. Each push is small and the bodies pushed are put out of walls
    // after every pass, so that no crowd shoves a body through a wall: a crowd that met on one
    // spot spreads out over a few steps.
    pushedBodies.assign(moving.size(), 0);
    for (int pass = 0; pass < kSettlePasses; ++pass) {
        bool pushed = false;
        for (const auto& [ia, ib] : bodyPairs) {
            const Moving& a = moving[ia];
            const Moving& b = moving[ib];
            Vector2 push = Now(a).Separation(Now(b), bodyGap[a.layer][b.layer]);
            if (push.x == 0 && push.y == 0)
                continue;
            if (const float length = push.magnitude(); length > kMostPushPerPair)
                push = push * (kMostPushPerPair / length);
            const float wa = InverseMass(a.c->body), wb = InverseMass(b.c->body);
            a.c->body->shift = a.c->body->shift + push * (wa / (wa + wb));
            b.c->body->shift = b.c->body->shift - push * (wb / (wa + wb));
            pushedBodies[ia] = pushedBodies[ib] = 1;
            pushed = true;
        }
        if (!pushed)
            break;
        for (uint32_t i : solids)
            if (std::exchange(pushedBodies[i], 0))
                PushOutOfWalls(moving[i]);
    }
}

void Physics2D::PushOutOfWalls(const Moving& m)
{
    // The walls near the body, once; a push moves it less than the margin.
    nearWalls.clear();
    QueryStatics(Grow(Now(m).box, kWallMargin), [&](uint32_t i) {
        if (!statics[i]->isTrigger)
            nearWalls.push_back(i);
    });
    if (nearWalls.empty())
        return;
    // The deepest overlap first: along a wall of tiles that is the face under the body, and
    // once out of it the corners where two tiles meet no longer touch, so they cannot nudge
    // the body sideways.
    for (int pass = 0; pass < kWallPasses; ++pass) {
        const Shape shape = Now(m);
        Vector2 deepest {};
        float deepestSqr = 0;
        for (uint32_t i : nearWalls) {
            if (!shape.box.Overlaps(staticShapes[i].box))
                continue;
            const Vector2 push = shape.Separation(staticShapes[i], 0);
            if (push.sqrMagnitude() > deepestSqr) {
                deepest = push;
                deepestSqr = push.sqrMagnitude();
            }
        }
        if (deepestSqr == 0)
            break;
        m.c->body->shift = m.c->body->shift + deepest;
    }
}

void Physics2D::SettleTransforms()
{
    for (Moving& m : moving)
        m.shape = Now(m);
    // A body with several colliders takes its shift once.
    for (Moving& m : moving) {
        Rigidbody2D* b = m.c->body;
        if (b->shift.x != 0 || b->shift.y != 0) {
            MoveBy(b, b->shift);
            b->shift = {};
        }
    }
}

void Physics2D::FindContacts()
{
    found.clear();
    auto pair = [&](Collider2D* x, Collider2D* y) {
        if (x->id < y->id)
            found.push_back({ x->id, y->id, x, y });
        else
            found.push_back({ y->id, x->id, y, x });
    };
    // Moving colliders against the scenery: at least one side a trigger, both layers meeting,
    // and someone listening.
    for (const Moving& m : moving) {
        const uint32_t meets = contactMask[m.layer];
        if (meets == 0)
            continue;
        QueryStatics(m.shape.box, [&](uint32_t i) {
            Collider2D* s = statics[i];
            if ((!m.c->isTrigger && !s->isTrigger) || !(meets >> LayerOf(s) & 1u))
                return;
            if ((!m.listens && !Listens(s)) || !staticShapes[i].box.Overlaps(m.shape.box))
                return;
            if (m.shape.Overlaps(staticShapes[i]))
                pair(m.c, s);
        });
    }
    // Moving colliders among themselves, swept along x.
    byLeft.resize(moving.size());
    for (uint32_t i = 0; i < moving.size(); ++i)
        byLeft[i] = i;
    std::sort(byLeft.begin(), byLeft.end(), [&](uint32_t a, uint32_t b) {
        const float xa = moving[a].shape.box.x, xb = moving[b].shape.box.x;
        return xa != xb ? xa < xb : a < b;
    });
    for (size_t i = 0; i < byLeft.size(); ++i) {
        const Moving& a = moving[byLeft[i]];
        const Rect& boxA = a.shape.box;
        const float right = boxA.x + boxA.width;
        for (size_t j = i + 1; j < byLeft.size(); ++j) {
            const Moving& b = moving[byLeft[j]];
            const Rect& boxB = b.shape.box;
            if (boxB.x >= right)
                break;
            if (boxB.y >= boxA.y + boxA.height || boxA.y >= boxB.y + boxB.height)
                continue;
            if ((!a.c->isTrigger && !b.c->isTrigger) || !(contactMask[a.layer] >> b.layer & 1u))
                continue;
            if ((!a.listens && !b.listens) || a.c->body == b.c->body)
                continue;
            if (a.shape.Overlaps(b.shape))
                pair(a.c, b.c);
        }
    }
    std::sort(found.begin(), found.end());
}

void Physics2D::Report()
{
    // Both lists are in id order: one walk splits them into enters, stays and exits.
    enters.clear();
    stays.clear();
    exits.clear();
    size_t i = 0, j = 0;
    while (i < contacts.size() || j < found.size()) {
        if (j == found.size() || (i < contacts.size() && contacts[i] < found[j]))
            exits.push_back(contacts[i++]);
        else if (i == contacts.size() || found[j] < contacts[i])
            enters.push_back(found[j++]);
        else {
            stays.push_back(found[j++]);
            ++i;
        }
    }
    contacts.swap(found);

    // Enter before stay before exit keeps callbacks in a stable order from run to run. A side
    // taken out by an earlier callback has had its exits reported already.
    for (const Kind kind : { Kind::Enter, Kind::Stay }) {
        for (const Contact& k : kind == Kind::Enter ? enters : stays) {
            if (!Alive(k.a, k.idA) || !Alive(k.b, k.idB))
                continue;
            Notify(k.a, k.b, kind);
            if (Alive(k.a, k.idA) && Alive(k.b, k.idB))
                Notify(k.b, k.a, kind);
        }
    }
    // Contacts that ended this step are reported even if a callback took a side out meanwhile:
    // its removal only reports the contacts it still had.
    for (const Contact& k : exits) {
        Notify(k.a, k.b, Kind::Exit);
        Notify(k.b, k.a, Kind::Exit);
    }
}

void Physics2D::Step(float dt)
{
    ++stepCount;
    if (staticDirty)
        RebuildStatics();
    // Move bodies by their velocity, keep solid ones apart, then out of walls: walls have the
    // last word, so that no push between bodies leaves one inside a wall.
    MoveBodies(dt);
    KeepBodiesApart();
    for (const Moving& m : moving)
        if (!m.c->isTrigger && !m.c->body->isKinematic)
            PushOutOfWalls(m);
    SettleTransforms();
    FindContacts();
    Report();
}

template <typename F>
std::vector<Collider2D*> Physics2D::QueryAll(const Rect& r, uint32_t layerMask, F&& test)
{
    if (staticDirty)
        RebuildStatics();
    std::vector<Collider2D*> hits;
    QueryStatics(r, [&](uint32_t i) {
        if (layerMask >> LayerOf(statics[i]) & 1u)
            if (test(statics[i]))
                hits.push_back(statics[i]);
    });
    // Bodies may have moved since the last step, so each is tested where it is now.
    for (Collider2D* c : dynamics)
        if (layerMask >> LayerOf(c) & 1u)
            if (test(c))
                hits.push_back(c);
    std::sort(
        hits.begin(), hits.end(), [](const Collider2D* a, const Collider2D* b) { return a->id < b->id; });
    return hits;
}

std::vector<Collider2D*> Physics2D::OverlapCircleAll(
    Vector2 center, float radius, bool includeTriggers, uint32_t layerMask)
{
    return QueryAll(Rect { center.x - radius, center.y - radius, 2 * radius, 2 * radius }, layerMask,
        [&](const Collider2D* c) {
            if (!includeTriggers && c->isTrigger)
                return false;
            return c->IsCircle() ? (c->Center() - center).magnitude() < radius + c->WorldRadius()
                                 : CircleBox(center, radius, c->Bounds());
        });
}

std::vector<Collider2D*> Physics2D::OverlapBoxAll(Rect box, bool includeTriggers, uint32_t layerMask)
{
    return QueryAll(box, layerMask, [&](const Collider2D* c) {
        if (!includeTriggers && c->isTrigger)
            return false;
        return c->IsCircle() ? CircleBox(c->Center(), c->WorldRadius(), box) : c->Bounds().Overlaps(box);
    });
}

Collider2D* Physics2D::OverlapPoint(Vector2 p, bool includeTriggers, uint32_t layerMask)
{
    for (auto* c :
        OverlapBoxAll(Rect { p.x - 0.001f, p.y - 0.001f, 0.002f, 0.002f }, includeTriggers, layerMask))
        if (c->OverlapPoint(p))
            return c;
    return nullptr;
}
