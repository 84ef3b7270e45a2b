/*
 * Checks how battle units meet as physical bodies: the layers their templates are on, which layer
 * pairs report contacts or push each other apart, and what happens when enemies pile up or the
 * hero walks into one. The tests build their objects from the installed prefabs, move them through
 * the transform, let Tick run the physics and then read positions and contact state. The layer
 * test pins the rules on which the two movement tests depend.
 */
#include "EngineTest.h"

#include "combat/CombatUnit.h"
#include "content/InstallContent.h"
#include "content/battle/BattleContent.h"
#include "content/battle/BattleData.h"
#include "content/battle/BattleLayers.h"
#include "core/Tutorial.h"

#include "platform/GameObject.h"
#include "platform/Physics2D.h"
#include "platform/Prefabs.h"

#include <algorithm>
#include <vector>

namespace {
class BattleBodiesTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        InstallContent();
        // Past the guided battle, where enemies fall at the first touch.
        Tutorial::isOverTutBattle = true;
    }

    // Distance in the plane only: depth is dropped, so a difference in z cannot pass for a gap
    // between bodies.
    static float Apart(const GameObject* a, const GameObject* b)
    {
        return (a->transform().position().xy() - b->transform().position().xy()).magnitude();
    }
};

TEST_F(BattleBodiesTest, TemplatesAreOnTheirLayers)
{
    GameObject* hero = Prefabs::Instantiate(BattleContent::kPlayer);
    EXPECT_EQ(hero->layer, BattleLayers::Hero);
    // A child has a layer of its own, so the four boxes are checked apart from the root; one left
    // on another layer would follow other contact rules than the body.
    for (const char* n : { "Right", "Left", "Front", "Back" })
        EXPECT_EQ(hero->FindChild(n)->layer, BattleLayers::Hero) << n;
    for (const auto& kind : BattleContent::EnemyTemplates())
        EXPECT_EQ(Prefabs::Instantiate(kind)->layer, BattleLayers::Enemy) << kind;
    for (const auto& names : { BattleContent::SpellTemplates(), BattleContent::BoltTemplates() })
        for (const auto& n : names)
            EXPECT_EQ(Prefabs::Instantiate(n)->layer, BattleLayers::Spell) << n;
    EXPECT_EQ(Prefabs::Instantiate(BattleContent::kArrow)->layer, BattleLayers::Spell);
    const Physics2D& physics = Physics2D::Get();
    EXPECT_TRUE(physics.LayerContacts(BattleLayers::Enemy, BattleLayers::Hero));
    EXPECT_TRUE(physics.LayerContacts(BattleLayers::Enemy, BattleLayers::Spell));
    EXPECT_TRUE(physics.LayerContacts(BattleLayers::Spell, BattleLayers::Default)) << "arrows stop at walls";
    EXPECT_TRUE(physics.LayerContacts(BattleLayers::Hero, BattleLayers::Default))
        << "the hero picks things up";
    EXPECT_TRUE(physics.LayerBodiesKeepApart(BattleLayers::Hero, BattleLayers::Enemy));
}

TEST_F(BattleBodiesTest, EnemiesOnOneSpotSpreadOutAndTellEachOtherNothing)
{
    GameObject* wall = GameObject::Create("Wall");
    wall->tag = "Wall";
    wall->transform().SetPosition(Vector3 { 1, 0, 0 });
    wall->AddComponent<BoxCollider2D>();
    std::vector<GameObject*> enemies;
    const auto kinds = BattleContent::EnemyTemplates();
    // The starts differ by 0.01, from x = 0 to 0.04, so every pair has a direction to part along.
    // The modulo reuses kinds when there are fewer than five.
    for (size_t i = 0; i < 5; ++i)
        enemies.push_back(
            Prefabs::Instantiate(kinds[i % kinds.size()], { 0.01f * static_cast<float>(i), 0, 0 }));
    Tick(60, 0.02f);
    EXPECT_EQ(Physics2D::Get().ContactCount(), 0u) << "no contacts among enemies or with the wall";
    for (size_t i = 0; i < enemies.size(); ++i) {
        // 0.5 is the wall's near face, its centre at 1 less half a width of 1, and 0.3 is the room
        // kept from it, so each centre must end left of x = 0.2. Spreading could otherwise press
        // the pile into the wall.
        EXPECT_LT(enemies[i]->transform().position().x, 0.5f - 0.3f) << "out of the wall";
        for (size_t j = i + 1; j < enemies.size(); ++j)
            EXPECT_GE(Apart(enemies[i], enemies[j]), 0.7f) << i << " stands inside " << j;
    }
}

TEST_F(BattleBodiesTest, AHeroWalkingIntoAnEnemyShovesItAndStillMeetsIt)
{
    GameObject* hero = Prefabs::Instantiate(BattleContent::kPlayer, { 0, 0, 0 });
    GameObject* enemy = Prefabs::Instantiate(BattleContent::EnemyTemplates().front(), { 1.2f, 0, 0 });
    Tick(2, 0.02f);
    // Twenty steps of 0.05 make 1.0 of walking against a starting distance of 1.2, so bodies that
    // ignored each other would end 0.2 apart. A tick after each step lets the physics part them
    // before the overlap grows.
    for (int i = 0; i < 20; ++i) {
        hero->transform().Translate(Vector3 { 0.05f, 0, 0 });
        Tick(1, 0.02f);
    }
    // Both bodies keep apart; the hero, heavier, gives way less than the enemy.
    EXPECT_GE(Apart(hero, enemy), 0.7f - 1e-3f);
    // The final gap is 1.2 + enemyGone - heroGone. A full walk of 1.0 and a gap of 0.7 leave 0.5
    // to share between the enemy's push and the hero's setback; the bounds below want more than
    // 0.3 of push and a hero that keeps over half its walk.
    const float heroGone = hero->transform().position().x;
    const float enemyGone = enemy->transform().position().x - 1.2f;
    EXPECT_GT(enemyGone, 0.3f) << "the enemy was pushed";
    EXPECT_GT(heroGone, 0.5f) << "the hero kept walking";
    // The contacts of the fight still come through: the enemy knows the hero is in reach and
    // the hero has it in its facing box.
    auto* unit = enemy->GetComponent<CombatUnit>();
    auto* heroUnit = hero->GetComponent<CombatUnit>();
    EXPECT_EQ(unit->Enemy.get(), heroUnit);
    EXPECT_TRUE(std::any_of(heroUnit->Enemies.begin(), heroUnit->Enemies.end(),
        [&](const Ref<CombatUnit>& e) { return e == unit; }));
}
}
