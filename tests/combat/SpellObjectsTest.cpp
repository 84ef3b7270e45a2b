/*
 * Checks what arrows, cast spell objects, enemy bolts, impact effects and self-removing visuals do
 * to the units around them. Most battle tests call Battle first, which makes the manager and the
 * player, then place Dummy enemies, cast a template and advance time by ticks before reading
 * health, speed or stun. The skill id and the damage timer are static fields of
 * ActiveSpellManager, so a test that depends on them sets them just before the cast. Ref handles
 * tell whether an object still exists after it may have removed itself.
 */
#include "CombatFixture.h"

#include "combat/ArrowScript.h"
#include "combat/SelfDestruct.h"
#include "combat/SpellDestroy.h"
#include "combat/SpellEffects.h"
#include "combat/SpellHelper.h"

#include "platform/Log.h"
#include "platform/Random.h"

#include <set>

namespace {
class SpellObjectsTest : public CombatFixture {
protected:
    // Has to run before Cast, which reads the manager's Spell list. The static notBattleTimer is
    // set to 1000 before the single tick, so that tick already sees the value.
    CombatUnit* Battle()
    {
        MakeControls();
        MakeManager();
        CombatUnit* p = MakePlayer(Warrior, { 0, 0, 0 });
        CombatUnit::notBattleTimer = 1000;
        Tick(1);
        return p;
    }
    // An enemy that stands still: no chase, no attack.
    CombatUnit* Dummy(Vector3 at)
    {
        // The enemy gets one step before its fields are overwritten, so anything it sets up in
        // that step cannot replace the values below. With 1000 health no spell here comes near
        // killing it, and the loss is simply 1000 minus curHealth.
        CombatUnit* e = MakeEnemy(at);
        Tick(1, Step);
        e->maxDistance = -1;
        e->StartHealth = e->curHealth = 1000;
        e->speed = 1.7f;
        return e;
    }
    SpellHelper* Cast(int templateIndex, Vector3 at, int id, float damage)
    {
        GameObject* o = manager->Spell[static_cast<size_t>(templateIndex)].Instantiate(at, 0);
        auto* h = o->GetComponent<SpellHelper>();
        // Both fields are written before any tick, so the object's first update already sees them.
        h->id = id;
        h->damage = damage;
        return h;
    }
};

TEST_F(SpellObjectsTest, ArrowStepsAFixedShareAndLivesItsTime)
{
    struct Case {
        int direction;
        Vector2 step;
        float angle;
    };
    // The arrow moves this far in one tick whatever the tick's length: the second tick lasts only
    // 0.001 s, yet both count the same. Direction 3 therefore ends at x = 100 + 2 / 3.5, about
    // 100.571.
    const float s = 1 / 3.5f;
    const Case cases[]
        = { { 3, { s, 0 }, -90 }, { 2, { -s, 0 }, 90 }, { 0, { 0, -s }, 180 }, { 1, { 0, s }, 0 } };
    for (const Case& c : cases) {
        GameObject* o = Prefabs::Instantiate("Test/Arrow", { 100, 100, 0 });
        auto* a = o->GetComponent<ArrowScript>();
        a->direction = c.direction;
        a->isFly = true;
        Ref<ArrowScript> ref(a);
        Tick(1);
        Tick(1, 0.001f);
        const Vector3 p = o->transform().position();
        EXPECT_NEAR(p.x - 100, 2 * c.step.x, 1e-4f) << "direction " << c.direction;
        EXPECT_NEAR(p.y - 100, 2 * c.step.y, 1e-4f) << "direction " << c.direction;
        EXPECT_EQ(o->transform().rotation(), c.angle);
        TickUntil([&] { return !ref; }, 1);
    }
    // A fresh arrow with neither direction nor isFly set still runs out: it exists after 37 ticks
    // and is gone after 39.
    GameObject* o = Prefabs::Instantiate("Test/Arrow", { 100, 100, 0 });
    Ref<GameObject> ref(o);
    Tick(37);
    EXPECT_TRUE(ref);
    Tick(2);
    EXPECT_FALSE(ref);
}

TEST_F(SpellObjectsTest, BasicArrowHitsTheFirstEnemyOnly)
{
    Battle();
    // Both enemies stand on the same spot, so the arrow reaches them together and only its own
    // rule decides that one is hit. Which one is left open: the test adds both losses and expects
    // 5 in total.
    CombatUnit* a = Dummy({ 2, 10, 0 });
    CombatUnit* b = Dummy({ 2, 10, 0 });
    GameObject* o = Prefabs::Instantiate("Test/Arrow", { 0, 10, 0 });
    auto* arrow = o->GetComponent<ArrowScript>();
    arrow->direction = 3;
    arrow->isFly = true;
    ActiveSpellManager::spellIdChar = 0;
    Tick(20, Step);
    const float lost = (1000 - a->curHealth) + (1000 - b->curHealth);
    EXPECT_FLOAT_EQ(lost, 5);
    // Being hit also puts the enemy's maxDistance, set to -1 by Dummy, to 15.
    EXPECT_EQ((a->curHealth < 1000 ? a : b)->maxDistance, 15);
}

TEST_F(SpellObjectsTest, HealingStrikeDamagesFourAndHealsFourTimes)
{
    CombatUnit* p = Battle();
    p->curHealth = 100;
    std::vector<CombatUnit*> enemies;
    // Six enemies, 0.1 apart from x = 20 to 20.5, are two more than the strike may hit, so the
    // limit of four is what gets tested.
    for (int i = 0; i < 6; ++i)
        enemies.push_back(Dummy({ 20 + 0.1f * static_cast<float>(i), 0, 0 }));
    Cast(5, { 20, 0, 0 }, 9, 15);
    Tick(2, Step);
    int struck = 0;
    for (CombatUnit* e : enemies)
        if (e->curHealth < 1000)
            ++struck;
    EXPECT_EQ(struck, 4);
    // Each enemy struck heals 7 % of 200, which is 14, so four of them bring the player from 100
    // to 156.
    EXPECT_NEAR(p->curHealth, 100 + 4 * 200 * 0.07f, 1e-3f);
}

TEST_F(SpellObjectsTest, AuraSlowsWhileInsideAndRestores)
{
    Battle();
    CombatUnit* e = Dummy({ 0.5f, 0, 0 });
    SpellHelper* aura = Cast(4, { 0, 0, -6 }, 5, 5);
    aura->timeAlive = 4;
    aura->isProceeding = true;
    Tick(2, Step);
    // The aura divides the speed by 1.7, so 1.7 becomes 1. The value must stay there on later
    // steps and not be divided again.
    EXPECT_FLOAT_EQ(e->speed, 1.7f / 1.7f);
    e->transform().SetPosition(Vector3 { 30, 0, 0 });
    Tick(2, Step);
    EXPECT_FLOAT_EQ(e->speed, 1.7f);
    e->transform().SetPosition(Vector3 { 0.5f, 0, 0 });
    Tick(2, Step);
    EXPECT_FLOAT_EQ(e->speed, 1);
    // The enemy is still inside when the aura is destroyed, so the speed has to be given back by
    // the aura's end and not only by the enemy walking out.
    Destroy(aura->gameObject());
    Tick(2, Step);
    EXPECT_FLOAT_EQ(e->speed, 1.7f);
}

TEST_F(SpellObjectsTest, AuraHurtsThePlayerEverySecond)
{
    CombatUnit* p = Battle();
    SpellHelper* aura = Cast(4, { 0, 0, -6 }, 5, 5);
    aura->timeAlive = 4;
    aura->isProceeding = true;
    Ref<SpellHelper> ref(aura);
    TickUntil([&] { return !ref; }, 5);
    // 6 % of 200, at most four times over the aura's 4 s.
    const float lost = 200 - p->curHealth;
    // One hit is 12, so the loss must lie between 36 and 48. The range of three to four hits
    // allows for the last one falling on the moment the aura ends.
    EXPECT_GE(lost, 3 * 12 - 1e-3f);
    EXPECT_LE(lost, 4 * 12 + 1e-3f);
}

TEST_F(SpellObjectsTest, FlowDamagesOnEntryThenEverySecond)
{
    Battle();
    CombatUnit* e = Dummy({ 40, 0, 0 });
    // A cast object takes the power of the skill being cast: Witchcraft Flow's 5.
    ActiveSpellManager::spellIdChar = 4;
    // The damage passed here is 0, so the loss of 5 can only come from the skill id set above.
    SpellHelper* flow = Cast(2, { 40, 0, 0 }, 4, 0);
    flow->timeAlive = 5;
    Tick(1, Step);
    Tick(1, Step);
    EXPECT_FLOAT_EQ(e->curHealth, 995);
    // After the hit on entry, 40 steps bring nothing more and the next 12 bring the second hit,
    // which places the interval between those two counts.
    Tick(40, Step);
    EXPECT_FLOAT_EQ(e->curHealth, 995);
    Tick(12, Step);
    EXPECT_FLOAT_EQ(e->curHealth, 990);
    // Leaving and coming back counts as a new entry: the third hit arrives within two steps,
    // without waiting for the interval.
    e->transform().SetPosition(Vector3 { 60, 0, 0 });
    Tick(2, Step);
    e->transform().SetPosition(Vector3 { 40, 0, 0 });
    Tick(2, Step);
    EXPECT_FLOAT_EQ(e->curHealth, 985);
}

TEST_F(SpellObjectsTest, StunBurstCatchesOnlyTheFirstMoment)
{
    Battle();
    CombatUnit* early = Dummy({ 50, 0, 0 });
    SpellHelper* burst = Cast(3, { 50, 0, 0 }, 3, 0);
    burst->timeAlive = 2;
    Tick(2, Step);
    EXPECT_EQ(early->stunTimer > 1.5f, true);
    Tick(15, Step);
    // Dummy itself takes one step, so this enemy appears about 17 steps into the burst and gets
    // three more. The burst was given 2 s to live, and the newcomer must still not be stunned.
    CombatUnit* late = Dummy({ 50, 0, 0 });
    Tick(3, Step);
    EXPECT_EQ(late->stunTimer, 0);
}

TEST_F(SpellObjectsTest, EnemyBoltFliesToWhereThePlayerWas)
{
    CombatUnit* p = Battle();
    p->transform().SetPosition(Vector3 { 5, 0, 0 });
    CombatUnit* e = MakeEnemy({ 10, 5, 0 });
    Tick(1);
    e->damage = 10;
    manager->UseSpellEnemy(1, e);
    auto* bolt = GameObject::FindObjectOfType<SpellHelper>();
    ASSERT_NE(bolt, nullptr);
    Ref<SpellHelper> ref(bolt);
    // The player leaves after the shot, so a bolt that followed its target would end near x = -20
    // and not at (5, 0).
    p->transform().SetPosition(Vector3 { -20, 0, 0 });
    Tick(30, Step);
    // An ASSERT, because the lines below read through bolt, which would dangle if it had already
    // removed itself.
    ASSERT_TRUE(ref);
    EXPECT_EQ(bolt->transform().position().xy(), (Vector2 { 5, 0 }));
    EXPECT_EQ(bolt->transform().position().z, -6.5f);
    TickUntil([&] { return !ref; }, 1.5f);
    EXPECT_EQ(p->curHealth, 200);
}

TEST_F(SpellObjectsTest, EnemyBoltHitsThePlayer)
{
    CombatUnit* p = Battle();
    CombatUnit* e = MakeEnemy({ 3, 0, 0 });
    Tick(1);
    e->damage = 10;
    e->curHitPointEnemy = nullptr;
    manager->UseSpellEnemy(1, e);
    Tick(30, Step);
    // The enemy's damage of 10 costs the player 9.5.
    EXPECT_FLOAT_EQ(p->curHealth, 200 - 9.5f);
}

TEST_F(SpellObjectsTest, ImpactEffects)
{
    GameObject* o = GameObject::Create("Effects");
    auto* effects = o->AddComponent<SpellEffects>();
    for (int i = 0; i < 15; ++i)
        Prefabs::Register("Test/Impact" + std::to_string(i),
            [i](GameObject& root) { root.name = "Impact" + std::to_string(i); });
    for (int i = 0; i < 15; ++i)
        effects->Spell.push_back(PrefabRef { "Test/Impact" + std::to_string(i) });
    std::set<std::string> seen;
    // 400 picks make it practically certain that an ordinary effect such as Impact0 turns up,
    // while the last entry, Impact14, must stay out of the draw.
    for (int i = 0; i < 400; ++i)
        seen.insert(effects->GetSpellEffect({})->name);
    EXPECT_FALSE(seen.count("Impact14"));
    EXPECT_TRUE(seen.count("Impact0"));
    // With the damage timer running the pick is no longer random: each of the 20 calls must give
    // entry 13.
    ActiveSpellManager::xDamageTimer = 2;
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(effects->GetSpellEffect({ 1, 2, 0 })->name, "Impact13");
    // A list that is too short gives a null effect and a log line with the count found, instead of
    // an index past the end.
    effects->Spell.resize(10);
    EXPECT_EQ(effects->GetSpellEffect({}), nullptr);
    EXPECT_TRUE(Log::Contains("SpellEffects: 10 impact effects"));
}

TEST_F(SpellObjectsTest, SelfRemovingVisuals)
{
    GameObject* a = GameObject::Create("A");
    a->AddComponent<SelfDestruct>()->selfdestruct_in = 0.5f;
    GameObject* b = GameObject::Create("B");
    // A time of 0 means no removal: this object must outlast the one with 0.5 s.
    b->AddComponent<SelfDestruct>()->selfdestruct_in = 0;
    GameObject* c = GameObject::Create("C");
    auto* d = c->AddComponent<SpellDestroy>();
    Ref<GameObject> ra(a), rb(b), rc(c);
    Tick(20);
    EXPECT_TRUE(ra);
    Tick(20);
    EXPECT_FALSE(ra);
    EXPECT_TRUE(rb);
    // SpellDestroy does not count time; the object stays through the 40 ticks above and goes once
    // Death is called and a tick has passed.
    d->Death();
    Tick(1);
    EXPECT_FALSE(rc);
}
}
