#include "EngineTest.h"
#include "platform/GameObject.h"
#include "platform/Physics2D.h"
#include "platform/Time.h"
#include "platform/World.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {
// Counts the contacts its object hears about.
class Listener : public Component {
public:
    int enters { 0 };
    int exits { 0 };
    void OnTriggerEnter2D(Collider2D&) override { ++enters; }
    void OnTriggerExit2D(Collider2D&) override { ++exits; }
};

// Walks its object the way the game's controls do: a translation each frame, the physics
// pushing it back out of what it walked into.
class Walker : public Component {
public:
    Vector2 direction {};
    float speed { 5 };
    void Update() override
    {
        const Vector2 step = direction * (speed * Time::deltaTime());
        transform().Translate(Vector3 { step.x, step.y, 0 });
    }
};

class PhysicsTest : public EngineTest {
protected:
    void TearDown() override
    {
        // The layer tables are settings that outlive a restart.
        Physics2D::Get().ResetLayers();
        EngineTest::TearDown();
    }

    static GameObject* Wall(float x, float y)
    {
        GameObject* o = GameObject::Create("wall");
        o->transform().SetPosition(Vector3 { x, y, 0 });
        o->AddComponent<BoxCollider2D>();
        return o;
    }

    static GameObject* Body(const std::string& name, Vector2 at, float radius, int layer = 0)
    {
        GameObject* o = GameObject::Create(name);
        o->layer = layer;
        o->transform().SetPosition(Vector3 { at.x, at.y, 0 });
        o->AddComponent<Rigidbody2D>();
        o->AddComponent<CircleCollider2D>()->radius = radius;
        return o;
    }

    static Vector2 At(const GameObject* o) { return o->transform().position().xy(); }
};
}

TEST_F(PhysicsTest, LayersThatDoNotMeetMakeNoContacts)
{
    // A trigger body overlapping a static trigger: a contact only when both layers meet and
    // someone listens.
    const struct {
        const char* name;
        bool layersMeet;
        bool bodyListens;
        bool sceneryListens;
        bool contact;
    } cases[] = {
        { "meeting, both listen", true, true, true, true },
        { "meeting, only the scenery listens", true, false, true, true },
        { "meeting, only the body listens", true, true, false, true },
        { "meeting, nobody listens", true, false, false, false },
        { "apart, both listen", false, true, true, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProcessState::Restart();
        Physics2D::Get().ResetLayers();
        Physics2D::Get().SetLayerContacts(3, 5, c.layersMeet);
        GameObject* body = Body("body", { 0, 0 }, 0.5f, 3);
        body->GetComponent<CircleCollider2D>()->isTrigger = true;
        GameObject* scenery = GameObject::Create("scenery");
        scenery->layer = 5;
        scenery->AddComponent<BoxCollider2D>()->isTrigger = true;
        auto* heardByBody = c.bodyListens ? body->AddComponent<Listener>() : nullptr;
        auto* heardByScenery = c.sceneryListens ? scenery->AddComponent<Listener>() : nullptr;
        Tick(3);
        EXPECT_EQ(Physics2D::Get().ContactCount(), c.contact ? 1u : 0u);
        if (heardByBody) {
            EXPECT_EQ(heardByBody->enters, c.contact ? 1 : 0);
        }
        if (heardByScenery) {
            EXPECT_EQ(heardByScenery->enters, c.contact ? 1 : 0);
        }
    }
}

TEST_F(PhysicsTest, LayersOfTheSameKindMeetThemselvesUnlessToldOtherwise)
{
    Physics2D& physics = Physics2D::Get();
    EXPECT_TRUE(physics.LayerContacts(7, 7));
    EXPECT_FALSE(physics.LayerBodiesKeepApart(7, 7));
    physics.SetLayerContacts(7, 7, false);
    physics.SetLayerBodies(7, 9, true, 0.25f);
    EXPECT_FALSE(physics.LayerContacts(7, 7));
    EXPECT_TRUE(physics.LayerContacts(7, 9));
    EXPECT_TRUE(physics.LayerBodiesKeepApart(9, 7)) << "the tables are symmetric";
    EXPECT_FLOAT_EQ(physics.LayerBodiesGap(9, 7), 0.25f);
    // Layers outside 0 to 31 and a negative gap are refused with a log line.
    physics.SetLayerContacts(32, 1, false);
    physics.SetLayerBodies(-1, 1, true);
    physics.SetLayerBodies(1, 2, true, -3);
    EXPECT_TRUE(physics.LayerContacts(1, 1));
    EXPECT_FALSE(physics.LayerBodiesKeepApart(-1, 1));
    EXPECT_FLOAT_EQ(physics.LayerBodiesGap(1, 2), 0);
    physics.ResetLayers();
    EXPECT_TRUE(physics.LayerContacts(7, 7));
    EXPECT_FALSE(physics.LayerBodiesKeepApart(7, 9));
}

TEST_F(PhysicsTest, BodiesThatKeepApartPushEachOtherOut)
{
    const struct {
        const char* name;
        bool keepApart;
        float gap;
        float massA;
        float massB;
    } cases[] = {
        { "equal bodies share the push", true, 0, 1, 1 },
        { "a gap is kept between them", true, 0.2f, 1, 1 },
        { "the heavier one moves less", true, 0, 8, 1 },
        { "layers that do not keep apart pass through", false, 0, 1, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProcessState::Restart();
        Physics2D::Get().ResetLayers();
        Physics2D::Get().SetLayerBodies(1, 2, c.keepApart, c.gap);
        GameObject* a = Body("a", { 0, 0 }, 0.35f, 1);
        GameObject* b = Body("b", { 0.3f, 0.1f }, 0.35f, 2);
        a->GetComponent<Rigidbody2D>()->mass = c.massA;
        b->GetComponent<Rigidbody2D>()->mass = c.massB;
        // Pushes are small, so that no crowd shoves a body through a wall; a few steps part
        // two bodies on top of each other.
        Tick(5, 0.02f);
        const float apart = (At(b) - At(a)).magnitude();
        if (!c.keepApart) {
            EXPECT_NEAR(apart, std::sqrt(0.1f), 1e-4f);
            continue;
        }
        EXPECT_NEAR(apart, 0.7f + c.gap, 1e-3f);
        const float movedA = At(a).magnitude();
        const float movedB = (At(b) - Vector2 { 0.3f, 0.1f }).magnitude();
        EXPECT_NEAR(movedA / movedB, c.massB / c.massA, 1e-3f);
        // Along the line between them.
        EXPECT_LT(At(a).x, 0);
        EXPECT_GT(At(b).x, 0.3f);
    }
}

TEST_F(PhysicsTest, ACrowdOnOneSpotSpreadsOut)
{
    // Enemies that chase the same target end on the same spot; a few steps part them all.
    Physics2D::Get().SetLayerBodies(1, 1, true, 0.1f);
    std::vector<GameObject*> crowd;
    for (int i = 0; i < 6; ++i)
        crowd.push_back(Body("unit", { 0.01f * static_cast<float>(i), 0 }, 0.35f, 1));
    Tick(60, 0.02f);
    for (size_t i = 0; i < crowd.size(); ++i)
        for (size_t j = i + 1; j < crowd.size(); ++j)
            EXPECT_GT((At(crowd[i]) - At(crowd[j])).magnitude(), 0.7f) << i << " and " << j;
}

TEST_F(PhysicsTest, ARoundBodySlidesAlongAWallOfTiles)
{
    // A floor of unit tiles under a body pressing down and right: it keeps its speed along the
    // wall, seams and all, and stays on top.
    for (int x = -2; x <= 20; ++x)
        Wall(static_cast<float>(x), -1);
    GameObject* hero = Body("hero", { 0, -0.1f }, 0.35f);
    auto* walker = hero->AddComponent<Walker>();
    walker->direction = Vector2 { 1, -1 }.normalized();
    const float along = walker->speed * walker->direction.x;
    float x = At(hero).x;
    for (int frame = 0; frame < 120; ++frame) {
        Tick(1, 0.02f);
        const float step = At(hero).x - x;
        x = At(hero).x;
        ASSERT_NEAR(step, along * 0.02f, 1e-3f) << "caught on a seam at frame " << frame;
    }
    // The last frame's walk is pushed out at the next step.
    walker->direction = {};
    Tick(1, 0.02f);
    EXPECT_NEAR(At(hero).y, -0.5f + 0.35f, 1e-3f);
}

TEST_F(PhysicsTest, AOneCellDoorwayIsEnteredFromEverySideWithoutStopping)
{
    // A wall with a one-cell gap at the origin, walked through straight from each side, off the
    // middle of the gap by up to a little less than the body's radius: the body rolls off the
    // doorway's corner into it and comes out on the other side.
    const struct {
        const char* name;
        Vector2 walk;
    } sides[] = {
        { "from above", { 0, -1 } },
        { "from below", { 0, 1 } },
        { "from the left", { 1, 0 } },
        { "from the right", { -1, 0 } },
    };
    for (const auto& side : sides) {
        for (const float offset : { 0.f, 0.2f, -0.3f }) {
            SCOPED_TRACE(std::string(side.name) + ", off the middle by " + std::to_string(offset));
            ProcessState::Restart();
            const Vector2 across { side.walk.y, side.walk.x };
            for (int k = 1; k <= 6; ++k)
                for (const int sign : { -1, 1 }) {
                    const Vector2 at = across * static_cast<float>(sign * k);
                    Wall(at.x, at.y);
                }
            const Vector2 start = side.walk * -3.f + across * offset;
            GameObject* hero = Body("hero", start, 0.35f);
            auto* walker = hero->AddComponent<Walker>();
            walker->direction = side.walk;
            // Six units at full speed is 1.2 s; the corner may cost a little of it.
            float progress = Vector2::Dot(At(hero), side.walk);
            int stalled = 0;
            for (int frame = 0; frame < 90 && Vector2::Dot(At(hero), side.walk) < 3; ++frame) {
                Tick(1, 0.02f);
                const float now = Vector2::Dot(At(hero), side.walk);
                if (now - progress < walker->speed * 0.02f * 0.3f)
                    ++stalled;
                progress = now;
            }
            EXPECT_GE(Vector2::Dot(At(hero), side.walk), 3.f) << "did not get through";
            EXPECT_EQ(stalled, 0) << "frames with less than a third of a step forward";
            EXPECT_LT(std::fabs(Vector2::Dot(At(hero), across)), 0.5f) << "left the doorway's line";
        }
    }
}

TEST_F(PhysicsTest, MovingScenerysParentMovesItsCollider)
{
    // Scenery bounds are kept between steps; moving a parent of a wall moves the wall.
    GameObject* root = GameObject::Create("room");
    GameObject* wall = GameObject::Create("wall", root);
    wall->AddComponent<BoxCollider2D>();
    Tick();
    EXPECT_NE(Physics2D::Get().OverlapPoint({ 0, 0 }), nullptr);
    root->transform().SetPosition(Vector3 { 5, 0, 0 });
    EXPECT_EQ(Physics2D::Get().OverlapPoint({ 0, 0 }), nullptr);
    EXPECT_NE(Physics2D::Get().OverlapPoint({ 5, 0 }), nullptr);
    // And under a new parent that moves.
    GameObject* other = GameObject::Create("other");
    wall->SetParent(other, true);
    other->transform().SetPosition(Vector3 { -3, 0, 0 });
    EXPECT_NE(Physics2D::Get().OverlapPoint({ 2, 0 }), nullptr);
    EXPECT_EQ(Physics2D::Get().OverlapPoint({ 5, 0 }), nullptr);
}

TEST_F(PhysicsTest, QueriesFilterByLayerAndKeepTheOrderOfAdding)
{
    for (int i = 0; i < 4; ++i) {
        GameObject* o = Wall(0, 0);
        o->layer = i % 2;
    }
    Body("mover", { 0.2f, 0 }, 0.3f, 1);
    const auto all = Physics2D::Get().OverlapCircleAll({ 0, 0 }, 0.5f);
    ASSERT_EQ(all.size(), 5u);
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end(),
        [](const Collider2D* a, const Collider2D* b) { return a->physicsId() < b->physicsId(); }));
    const auto odd = Physics2D::Get().OverlapCircleAll({ 0, 0 }, 0.5f, true, 1u << 1);
    ASSERT_EQ(odd.size(), 3u);
    for (const Collider2D* c : odd)
        EXPECT_EQ(c->gameObject()->layer, 1);
}

TEST_F(PhysicsTest, FarAndBrokenNumbersAreTestedOneByOne)
{
    // Scenery too wide for the grid and a body gone to infinity do not break it: each is tested
    // by itself, and the rest is found as before.
    Wall(0, 0);
    GameObject* band = Wall(0, 10);
    band->GetComponent<BoxCollider2D>()->size = { 1e10f, 1 };
    GameObject* lost = Body("lost", { 0, 0 }, 0.3f);
    lost->transform().SetPosition(Vector3 { std::numeric_limits<float>::infinity(), 0, 0 });
    Tick(2, 0.02f);
    EXPECT_NE(Physics2D::Get().OverlapPoint({ 0, 0 }), nullptr);
    EXPECT_NE(Physics2D::Get().OverlapPoint({ 3e8f, 10 }), nullptr);
    EXPECT_EQ(Physics2D::Get().OverlapPoint({ 5, 5 }), nullptr);
    EXPECT_TRUE(Physics2D::Get().OverlapCircleAll({ 5, 5 }, std::numeric_limits<float>::quiet_NaN()).empty());
}
