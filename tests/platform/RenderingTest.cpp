#include "platform/Rendering.h"

#include "EngineTest.h"
#include "platform/GameObject.h"

#include <string>
#include <vector>

namespace {
class DepthOrderTest : public EngineTest {
protected:
    SpriteRenderer* Sprite(const std::string& name, Vector3 at, SortingLayer layer = SortingLayer::Objects,
        GameObject* parent = nullptr, Vector2 size = { 1, 1 })
    {
        GameObject* o = GameObject::Create(name, parent);
        if (parent)
            o->transform().SetLocalPosition(at);
        else
            o->transform().SetPosition(at);
        auto* r = o->AddComponent<SpriteRenderer>();
        r->sprite = ::Sprite { name };
        r->sortingLayer = layer;
        r->size = size;
        return r;
    }
    // A figure like a unit: a body with its shadow below it and a helmet on top of it.
    GameObject* Figure(const std::string& name, Vector3 at)
    {
        GameObject* root = GameObject::Create(name);
        root->transform().SetPosition(at);
        root->AddComponent<SortingGroup>()->feet = -0.6f;
        Sprite(name + "/body", { 0, 0, 0 }, SortingLayer::Objects, root, { 1, 1.4f })->sortingOrder = 5;
        Sprite(name + "/shadow", { 0, -0.6f, 0.05f }, SortingLayer::Objects, root, { 0.8f, 0.3f });
        Sprite(name + "/helmet", { 0, 0.3f, -0.01f }, SortingLayer::Objects, root)->sortingOrder = 6;
        return root;
    }
    static std::vector<std::string> Drawn()
    {
        std::vector<SpriteRenderer*> all = GameObject::FindObjectsOfType<SpriteRenderer>();
        SpriteRenderer::SortForDrawing(all);
        std::vector<std::string> names;
        for (SpriteRenderer* r : all)
            names.push_back(r->sprite.name);
        return names;
    }
    static size_t At(const std::vector<std::string>& order, const std::string& name)
    {
        for (size_t i = 0; i < order.size(); ++i)
            if (order[i] == name)
                return i;
        ADD_FAILURE() << name << " is not drawn";
        return order.size();
    }
};

TEST_F(DepthOrderTest, LowerOnTheScreenIsDrawnInFront)
{
    // The explicit depths say the chest is in front of everything, as its depth of -2.9 did; by
    // where they stand, the hero below the chest is in front of it and the one above behind it.
    Sprite("chest", { 0, 0, -2.9f });
    Figure("below", { 0, -0.2f, 0 });
    Figure("above", { 0, 0.9f, 0 });
    const auto order = Drawn();
    EXPECT_LT(At(order, "above/body"), At(order, "chest"));
    EXPECT_LT(At(order, "chest"), At(order, "below/body"));
}

TEST_F(DepthOrderTest, FloorBelowAndEffectsAboveWhateverStandsWhere)
{
    Sprite("floor", { 0, -3, 1 }, SortingLayer::Floor);
    Sprite("decal", { 0, -3, -2.15f }, SortingLayer::Floor);
    Sprite("portal", { 0, -5, -5 }, SortingLayer::Floor);
    Sprite("spell", { 0, 5, -6 }, SortingLayer::Effects);
    Sprite("impact", { 0, 5, -6 }, SortingLayer::Effects)->sortingOrder = 30;
    Figure("hero", { 0, -4.5f, 0 });
    Sprite("wall", { 0, 4, 0 });
    const auto order = Drawn();
    // The floor keeps its depths among itself (the decal over the tile), however low it lies.
    EXPECT_LT(At(order, "floor"), At(order, "decal"));
    EXPECT_LT(At(order, "decal"), At(order, "wall"));
    EXPECT_LT(At(order, "portal"), At(order, "hero/shadow")) << "the hero stands in the portal";
    EXPECT_LT(At(order, "hero/helmet"), At(order, "spell"));
    EXPECT_LT(At(order, "spell"), At(order, "impact")) << "sorting order among equal depths";
}

TEST_F(DepthOrderTest, AFigureIsNeverSplitAndKeepsItsPartsInOrder)
{
    GameObject* a = Figure("a", { 0, 0, 0 });
    Figure("b", { 0.3f, 0, 0 });
    // A lone sprite whose bottom edge lies between the hero's shadow and its body.
    Sprite("coin", { 0, -0.55f, 0 }, SortingLayer::Objects, nullptr, { 0.2f, 0.2f });
    auto order = Drawn();
    for (const char* figure : { "a", "b" }) {
        const std::string f = figure;
        EXPECT_EQ(At(order, f + "/shadow") + 1, At(order, f + "/body")) << f;
        EXPECT_EQ(At(order, f + "/body") + 1, At(order, f + "/helmet")) << f;
    }
    EXPECT_GT(At(order, "coin"), At(order, "a/helmet")) << "the coin lies below both feet";
    // A figure three times as large stands by its scaled feet.
    a->transform().SetLocalScale({ 3, 3, 1 });
    a->transform().SetPosition(Vector3 { 0, 1, 0 });
    order = Drawn();
    EXPECT_GT(At(order, "a/body"), At(order, "b/helmet")) << "feet at 1 - 1.8, below b's at -0.6";
    EXPECT_EQ(SortingGroup {}.feet, 0);
}
}
