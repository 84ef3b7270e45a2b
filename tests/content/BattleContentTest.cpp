/*
 * Checks that the installed battle templates come out complete, with their tags, named children,
 * colliders, rigidbodies and scripts. All tests but the last instantiate a template and inspect it
 * at once, without a tick; an ASSERT guards many of the pointers that later lines dereference. The
 * last one runs the physics instead and walks a hero and an enemy into a wall.
 */
#include "EngineTest.h"

#include "combat/ArrowScript.h"
#include "combat/CombatUnit.h"
#include "combat/SelfDestruct.h"
#include "combat/SpellHelper.h"
#include "content/InstallContent.h"
#include "content/battle/BattleContent.h"
#include "dungeon/PortalScript.h"

#include "platform/CharacterRig.h"
#include "platform/GameObject.h"
#include "platform/Physics2D.h"
#include "platform/Prefabs.h"
#include "platform/UI.h"

#include <set>

namespace {
class BattleContentTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        InstallContent();
    }
};

TEST_F(BattleContentTest, PlayerTemplate)
{
    GameObject* p = Prefabs::Instantiate(BattleContent::kPlayer);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->tag, "Player");
    auto* unit = p->GetComponent<CombatUnit>();
    ASSERT_NE(unit, nullptr);
    EXPECT_TRUE(unit->isPlayer);
    EXPECT_NE(unit->AnimationManager, nullptr);
    // The boxes have to be triggers, so that they report what they overlap without blocking it.
    // They also stay untagged: with the tag "Player", anything that looks for that tag would react
    // to a box before the body arrives.
    for (const char* n : { "Right", "Left", "Front", "Back" }) {
        GameObject* box = p->FindChild(n);
        ASSERT_NE(box, nullptr) << n;
        ASSERT_NE(box->GetComponent<BoxCollider2D>(), nullptr) << n;
        EXPECT_TRUE(box->GetComponent<BoxCollider2D>()->isTrigger);
        EXPECT_EQ(box->tag, "Untagged") << "only the body counts as the player";
    }
    for (Transform* t : unit->spellPoint)
        EXPECT_NE(t, nullptr);
    EXPECT_FALSE(unit->hitPoint.empty());
    EXPECT_NE(unit->headPoint, nullptr);
    // The arrow is referred to by template name, so the test asks whether that name is registered;
    // a wrong one would otherwise show only when a shot is made.
    EXPECT_TRUE(Prefabs::Has(unit->Arrow.name));
    EXPECT_NE(p->GetComponent<Rigidbody2D>(), nullptr);
    auto* body = p->GetComponent<CircleCollider2D>();
    ASSERT_NE(body, nullptr);
    // Solid, unlike the four boxes: a trigger would let the hero pass through walls.
    EXPECT_FALSE(body->isTrigger);
}

TEST_F(BattleContentTest, EnemyKindsOfAllThreeClasses)
{
    const auto kinds = BattleContent::EnemyTemplates();
    ASSERT_GE(kinds.size(), 4u);
    // Collected over all kinds and compared as a whole set, so the test fails both when a class
    // has no enemy and when a unit carries a class outside the three.
    std::set<int> classes;
    for (const auto& k : kinds) {
        GameObject* e = Prefabs::Instantiate(k);
        ASSERT_NE(e, nullptr) << k;
        EXPECT_EQ(e->tag, "Enemy");
        auto* unit = e->GetComponent<CombatUnit>();
        ASSERT_NE(unit, nullptr);
        classes.insert(unit->curClass);
        // An enemy needs one collider of each sort. The conditional below selects which flag to
        // set, so a trigger plus a solid collider turn both true, while two triggers leave solid
        // false.
        bool contact = false, solid = false;
        for (Collider2D* c : e->GetComponents<Collider2D>())
            (c->isTrigger ? contact : solid) = true;
        EXPECT_TRUE(contact) << k << " has a contact trigger";
        EXPECT_TRUE(solid) << k << " has a body against walls";
        EXPECT_NE(e->GetComponent<Rigidbody2D>(), nullptr);
        for (Transform* t : unit->hitPointEnemy)
            EXPECT_NE(t, nullptr);
    }
    EXPECT_EQ(classes, (std::set<int> { Warrior, Mage, Archer }));
}

TEST_F(BattleContentTest, HealthBarAndEffects)
{
    GameObject* bar = Prefabs::Instantiate(BattleContent::kHPBar);
    ASSERT_NE(bar, nullptr);
    EXPECT_NE(bar->GetComponent<Image>(), nullptr);
    for (const char* n : { "NormalBar", "HPText", "BossIcon", "IconMob" })
        EXPECT_NE(bar->FindChild(n), nullptr) << n;
    EXPECT_NE(bar->FindChild("HPText")->GetComponent<Text>(), nullptr);
    ASSERT_EQ(BattleContent::SpellTemplates().size(), 6u);
    for (const auto& n : BattleContent::SpellTemplates()) {
        GameObject* s = Prefabs::Instantiate(n);
        ASSERT_NE(s, nullptr) << n;
        EXPECT_EQ(s->tag, "Spell");
        EXPECT_NE(s->GetComponent<SpellHelper>(), nullptr);
        EXPECT_NE(s->GetComponent<CircleCollider2D>(), nullptr) << n;
    }
    EXPECT_EQ(BattleContent::BoltTemplates().size(), 3u);
    // A lower bound, where spells and bolts are held to exact counts: an impact can be added
    // freely, but another spell or bolt needs a change here.
    ASSERT_GE(BattleContent::ImpactTemplates().size(), 14u);
    for (const auto& n : BattleContent::ImpactTemplates()) {
        GameObject* i = Prefabs::Instantiate(n);
        ASSERT_NE(i, nullptr);
        EXPECT_NE(i->GetComponent<SelfDestruct>(), nullptr);
    }
    GameObject* portal = Prefabs::Instantiate(BattleContent::kPortal);
    ASSERT_NE(portal, nullptr);
    EXPECT_NE(portal->GetComponent<PortalScript>(), nullptr);
    EXPECT_TRUE(portal->GetComponent<BoxCollider2D>()->isTrigger);
}

TEST_F(BattleContentTest, WallsBlockThePlayerAndTheEnemies)
{
    for (const std::string& kind : { BattleContent::kPlayer, BattleContent::EnemyTemplates().front() }) {
        GameObject* wall = GameObject::Create("Wall");
        wall->tag = "Wall";
        wall->transform().SetPosition(Vector3 { 2, 0, 0 });
        wall->AddComponent<BoxCollider2D>()->size = { 1, 1 };
        GameObject* unit = Prefabs::Instantiate(kind, { 0, 0, 0 });
        // Sixty steps of 0.1 would carry the unit to x = 6, well past a wall that spans 1.5 to
        // 2.5. Small steps with a tick after each give the physics an overlap to resolve; one jump
        // of 6 would land beyond the wall and prove nothing.
        for (int i = 0; i < 60; ++i) {
            unit->transform().Translate(Vector3 { 0.1f, 0, 0 });
            Tick(1, 0.02f);
        }
        EXPECT_LT(unit->transform().position().x, 2 - 0.5f) << kind;
        // The next kind starts at the same spot against a wall at the same place, so both objects
        // go first, and the tick gives their destruction a frame to take effect.
        Destroy(unit);
        Destroy(wall);
        Tick(1);
    }
}
}
