#pragma once

#include "platform/Component.h"
#include "platform/Math.h"

#include <cstdint>
#include <utility>
#include <vector>

class Rigidbody2D;

// A 2D collider: a trigger reports enter/stay/exit to both objects each fixed step; a solid one
// blocks moving bodies. Box colliders are axis-aligned (rotation is ignored), scaled by the
// object's scale; a circle is the rounded shape that slides along walls and round corners.
// A collider under a Rigidbody2D moves with it; one without is static scenery.
//
// The collider's layer is its object's GameObject::layer (0 to 31); Physics2D's layer tables
// say which layers report contacts to each other and which keep their bodies apart.
class Collider2D : public Component {
public:
    bool isTrigger { false };
    Vector2 offset {};

    virtual Rect Bounds() const = 0;
    bool Overlaps(const Collider2D& other) const;
    bool OverlapPoint(Vector2 p) const;
    Vector2 Center() const;
    Rigidbody2D* attachedRigidbody() const { return body; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    uint32_t physicsId() const { return id; }

protected:
    friend class Physics2D;
    virtual bool IsCircle() const { return false; }
    virtual float WorldRadius() const { return 0; }

private:
    uint32_t id { 0 };
    Rigidbody2D* body { nullptr };
    bool registered { false };
    // Position in the physics' list of static colliders.
    uint32_t staticSlot { 0 };
};

class BoxCollider2D : public Collider2D {
public:
    Vector2 size { 1, 1 };
    Rect Bounds() const override;
};

class CircleCollider2D : public Collider2D {
public:
    float radius { 0.5f };
    Rect Bounds() const override;

protected:
    bool IsCircle() const override { return true; }
    float WorldRadius() const override;
};

// Marks an object as a moving body. Velocity moves it every fixed step; a dynamic body is pushed
// out of solid static colliders after it moves, a kinematic one goes through them. Two dynamic
// bodies whose layers keep apart push each other out, each by a share of the overlap that falls
// as its mass grows (a mass of 0 or less counts as 1).
class Rigidbody2D : public Component {
public:
    Vector2 velocity {};
    bool isKinematic { false };
    float mass { 1 };

    void Awake() override;
    void OnDestroy() override;
    Vector2 position() const;
    void MovePosition(Vector2 p);

private:
    friend class Physics2D;
    uint64_t movedInStep { 0 };
    // How far this step's pushes have moved the body so far.
    Vector2 shift {};
};

class Physics2D {
public:
    static constexpr int kLayerCount = 32;
    static constexpr uint32_t kAllLayers = 0xffffffffu;

    static Physics2D& Get();
    Physics2D() { ResetLayers(); }

    void Add(Collider2D* c);
    // Reports the exits of every contact the collider had, then forgets it.
    void Remove(Collider2D* c);
    // Colliders under a body that appeared after them now move with it.
    void RefreshBodies(GameObject* root);
    void Step(float dt);
    // Forgets every collider and contact. The layer tables are the game's settings and stay.
    void Clear();

    // Whether trigger contacts between colliders on layers a and b are reported. Every pair is,
    // until the game says otherwise; a contact that no component of either side listens to
    // (no OnTrigger hook on the collider's object or its body's object) is never made at all.
    void SetLayerContacts(int a, int b, bool reported);
    bool LayerContacts(int a, int b) const;
    // Whether solid dynamic bodies on layers a and b push each other apart, keeping `gap`
    // between their shapes. By default bodies pass through each other; walls (solid static
    // colliders) block every dynamic body whatever its layer.
    void SetLayerBodies(int a, int b, bool keepApart, float gap = 0);
    bool LayerBodiesKeepApart(int a, int b) const;
    float LayerBodiesGap(int a, int b) const;
    // Both tables back to their defaults.
    void ResetLayers();

    // Scenery moved (a static collider's object or one of its parents): its bounds are taken
    // again at the next step. Transforms call it; a static collider's size, offset or radius
    // changed after it was added needs it too.
    void StaticMoved() { staticDirty = true; }

    // Queries test every collider on the layers of `layerMask` (bit n for layer n), in the
    // order the colliders were added.
    std::vector<Collider2D*> OverlapCircleAll(
        Vector2 center, float radius, bool includeTriggers = true, uint32_t layerMask = kAllLayers);
    std::vector<Collider2D*> OverlapBoxAll(
        Rect box, bool includeTriggers = true, uint32_t layerMask = kAllLayers);
    Collider2D* OverlapPoint(Vector2 p, bool includeTriggers = true, uint32_t layerMask = kAllLayers);

    size_t ColliderCount() const { return statics.size() + dynamics.size(); }
    size_t ContactCount() const { return contacts.size(); }

private:
    // One contact, its sides ordered by id so that callbacks come in the same order every run.
    struct Contact {
        uint32_t idA, idB;
        Collider2D* a;
        Collider2D* b;
        bool operator<(const Contact& o) const { return idA != o.idA ? idA < o.idA : idB < o.idB; }
    };
    // Static colliders by grid cell: one flat hash table of cells, each a run of one list.
    struct Cell {
        int64_t key;
        uint32_t start;
        uint32_t count;
    };
    enum class Kind { Enter, Stay, Exit };
    // A collider's shape in the world: a circle, or the box of its bounds.
    struct Shape {
        bool circle { false };
        Vector2 centre {};
        float radius { 0 };
        Rect box {};
        bool Overlaps(const Shape& o) const;
        // How far, and which way, this shape must move to stand `gap` clear of the other;
        // zero when it already does.
        Vector2 Separation(const Shape& o, float gap) const;
    };
    static Shape ShapeOf(const Collider2D& c);
    // A moving collider as this step sees it.
    struct Moving {
        Collider2D* c;
        // Where it was when the pushes began; its body's shift says how far they moved it.
        Shape shape;
        uint32_t layer;
        bool listens;
    };
    static Shape Now(const Moving& m);

    static uint32_t LayerOf(const Collider2D* c);
    static bool Listens(const Collider2D* c);
    static bool Alive(const Collider2D* c, uint32_t id) { return c->registered && c->id == id; }
    static void Notify(Collider2D* self, Collider2D* other, Kind kind);

    void RebuildStatics();
    const Cell* FindCell(int64_t key) const;
    // Visits each static collider whose cells meet the rectangle once.
    template <typename F> void QueryStatics(const Rect& r, F&& visit);
    void MoveBodies(float dt);
    void KeepBodiesApart();
    void PushOutOfWalls(const Moving& m);
    void SettleTransforms();
    void FindContacts();
    void Report();
    template <typename F> std::vector<Collider2D*> QueryAll(const Rect& r, uint32_t layerMask, F&& test);

    // Scenery, and its shapes as of the last rebuild.
    std::vector<Collider2D*> statics;
    std::vector<Shape> staticShapes;
    std::vector<uint32_t> nearWalls;
    std::vector<uint32_t> staticSeen;
    uint32_t seenStamp { 0 };
    std::vector<Cell> cells;
    std::vector<uint32_t> cellItems;
    std::vector<uint32_t> fillCounts;
    // Static colliders too large for the grid, tested by every query.
    std::vector<uint32_t> hugeStatics;
    bool staticDirty { true };
    // In the order they were added, which is the order bodies move and callbacks come in.
    std::vector<Collider2D*> dynamics;
    std::vector<Moving> moving;
    std::vector<uint32_t> byLeft;
    std::vector<uint32_t> solids;
    std::vector<Rect> solidBoxes;
    std::vector<std::pair<uint32_t, uint32_t>> bodyPairs;
    std::vector<uint8_t> pushedBodies;
    std::vector<Contact> contacts;
    std::vector<Contact> found;
    std::vector<Contact> enters, stays, exits;
    uint32_t contactMask[kLayerCount] {};
    uint32_t bodyMask[kLayerCount] {};
    float bodyGap[kLayerCount][kLayerCount] {};
    float widestGap { 0 };
    uint32_t nextId { 1 };
    uint64_t stepCount { 0 };
};
