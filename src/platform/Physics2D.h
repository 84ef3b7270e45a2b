#pragma once

#include "platform/Component.h"
#include "platform/Math.h"

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class Rigidbody2D;

// A 2D collider: a trigger reports enter/stay/exit to both objects each fixed step; a solid one
// blocks moving bodies. Colliders are axis-aligned (rotation is ignored), scaled by the object's
// scale. A collider under a Rigidbody2D moves with it; one without is static scenery.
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
// out of solid static colliders after it moves, a kinematic one goes through them.
class Rigidbody2D : public Component {
public:
    Vector2 velocity {};
    bool isKinematic { false };

    void Awake() override;
    void OnDestroy() override;
    Vector2 position() const;
    void MovePosition(Vector2 p);
};

class Physics2D {
public:
    static Physics2D& Get();

    void Add(Collider2D* c);
    // Reports the exits of every contact the collider had, then forgets it.
    void Remove(Collider2D* c);
    // Colliders under a body that appeared after them now move with it.
    void RefreshBodies(GameObject* root);
    void Step(float dt);
    void Clear();

    std::vector<Collider2D*> OverlapCircleAll(Vector2 center, float radius, bool includeTriggers = true);
    std::vector<Collider2D*> OverlapBoxAll(Rect box, bool includeTriggers = true);
    Collider2D* OverlapPoint(Vector2 p, bool includeTriggers = true);

    size_t ColliderCount() const { return colliders.size(); }
    size_t ContactCount() const { return contacts.size(); }

private:
    using Cell = int64_t;
    struct Grid {
        std::unordered_map<Cell, std::vector<uint32_t>> cells;
        void Clear() { cells.clear(); }
        void Insert(uint32_t id, const Rect& r);
        template <typename F>
        void Query(const Rect& r, F&& visit) const;
    };
    static uint64_t PairKey(uint32_t a, uint32_t b) { return a < b ? (uint64_t(a) << 32) | b : (uint64_t(b) << 32) | a; }
    void RebuildStaticIfMoved();
    void PushOut(Collider2D* c);
    std::vector<uint32_t> Candidates(const Rect& r);
    // Static colliders near a rectangle and every body: what a query must test.
    std::vector<uint32_t> QueryIds(const Rect& r);

    std::unordered_map<uint32_t, Collider2D*> colliders;
    std::vector<uint32_t> staticIds;
    std::vector<Rect> staticBounds;
    std::vector<uint32_t> dynamicIds;
    Grid staticGrid;
    Grid dynamicGrid;
    bool staticDirty { true };
    std::unordered_set<uint64_t> contacts;
    uint32_t nextId { 1 };
};
