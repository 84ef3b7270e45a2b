#include "EngineTest.h"
#include "platform/GameObject.h"
#include "platform/World.h"

#include <random>
#include <vector>

namespace {
class Base : public Component { };
class Derived : public Base { };
class Other : public Component { };

// What a lookup by type must give: a walk over the objects in creation order and over each
// one's components, as a scene's code would write it by hand.
template <typename T> std::vector<T*> Walk(bool includeInactive)
{
    std::vector<T*> out;
    for (const auto& o : AllWorldObjects()) {
        if (o->destroyed() || (!includeInactive && !o->activeInHierarchy()))
            continue;
        for (T* t : o->GetComponents<T>())
            out.push_back(t);
    }
    return out;
}

class LookupTest : public EngineTest { };
}

TEST_F(LookupTest, FindsSubclassesInObjectOrderAndSkipsWhatIsGone)
{
    GameObject* a = GameObject::Create("a");
    GameObject* b = GameObject::Create("b");
    GameObject* hidden = GameObject::Create("hidden");
    auto* bBase = b->AddComponent<Base>();
    auto* aDerived = a->AddComponent<Derived>();
    auto* bDerived = b->AddComponent<Derived>();
    hidden->AddComponent<Base>();
    hidden->SetActive(false);
    a->AddComponent<Other>();

    EXPECT_EQ(GameObject::FindObjectsOfType<Base>(), (std::vector<Base*> { aDerived, bBase, bDerived }))
        << "a was made first, so its component comes first though it was added later";
    EXPECT_EQ(GameObject::FindObjectsOfType<Base>(true).size(), 4u);
    EXPECT_EQ(GameObject::FindObjectOfType<Derived>(), aDerived);
    EXPECT_EQ(GameObject::FindObjectsOfType<Other>().size(), 1u);

    Destroy(bBase);
    EXPECT_EQ(GameObject::FindObjectsOfType<Base>().size(), 3u) << "still there until the frame ends";
    Tick();
    EXPECT_EQ(GameObject::FindObjectsOfType<Base>(), (std::vector<Base*> { aDerived, bDerived }));
    Destroy(a);
    Tick();
    EXPECT_EQ(GameObject::FindObjectOfType<Derived>(), bDerived);
    Restart();
    EXPECT_TRUE(GameObject::FindObjectsOfType<Base>(true).empty());
}

TEST_F(LookupTest, AgreesWithAWalkOverTheWorldThroughChanges)
{
    // Objects made, filled, switched off and on, reparented and destroyed in a fixed random
    // order: after every change the lookup gives what the walk gives.
    std::mt19937 random(7);
    std::vector<GameObject*> live;
    for (int round = 0; round < 400; ++round) {
        const int what = static_cast<int>(random() % 6);
        GameObject* some = live.empty() ? nullptr : live[random() % live.size()];
        if (what == 0 || !some) {
            live.push_back(GameObject::Create("o", random() % 3 == 0 ? some : nullptr));
        } else if (what == 1) {
            some->AddComponent<Base>();
        } else if (what == 2) {
            some->AddComponent<Derived>();
        } else if (what == 3) {
            some->SetActive(!some->activeSelf());
        } else if (what == 4) {
            if (auto* c = some->GetComponent<Base>())
                Destroy(c);
        } else {
            Destroy(some);
            Tick();
            // Children went with their parent: what is left is what the world still has.
            live.clear();
            for (const auto& o : AllWorldObjects())
                live.push_back(o.get());
        }
        ASSERT_EQ(GameObject::FindObjectsOfType<Base>(), Walk<Base>(false)) << "round " << round;
        ASSERT_EQ(GameObject::FindObjectsOfType<Derived>(true), Walk<Derived>(true)) << "round " << round;
    }
}

TEST_F(LookupTest, WhatIsDestroyedLeavesTheWorldAndTakesNothingNew)
{
    GameObject* empty = GameObject::Create("empty");
    Destroy(empty);
    Tick();
    EXPECT_EQ(World::Get().ObjectCount(), 0u) << "an object without components leaves at the frame's end too";

    // A component added to an object during the frame's destructions does nothing and is not
    // found, before or after the object is freed.
    class AddsOnDestroy : public Component {
    public:
        GameObject* other { nullptr };
        void OnDestroy() override { other->AddComponent<Base>(); }
    };
    GameObject* first = GameObject::Create("first");
    GameObject* second = GameObject::Create("second");
    second->AddComponent<Other>();
    first->AddComponent<AddsOnDestroy>()->other = second;
    Destroy(second);
    Destroy(first);
    Tick();
    EXPECT_TRUE(GameObject::FindObjectsOfType<Base>(true).empty());
    EXPECT_EQ(World::Get().ObjectCount(), 0u);
    GameObject::Create("third")->AddComponent<Base>();
    EXPECT_EQ(GameObject::FindObjectsOfType<Base>().size(), 1u);
}
