/*
 * Builds the small world that the combat tests run in. SetUp resets the static progress values and
 * registers simple prefabs under "Test/" names; the manager and the player refer to these by name,
 * so names must match in both places. The Make methods then add the controls, the manager and the
 * units, and controls come before the player if the two are to be linked. The returned pointers
 * belong to components of world objects, so a test must not delete them.
 */
#include "CombatFixture.h"

#include "combat/ArrowScript.h"
#include "combat/SpellHelper.h"
#include "content/battle/BattleData.h"
#include "core/GameState.h"

void CombatFixture::SetUp()
{
    EngineTest::SetUp();
    // These are statics and outlive a test, so each one starts from the same level and outside the
    // arena.
    Tutorial::isOverTutBattle = true;
    GameState::lvlGeneral = 1;
    GameState::lvlMax = 1;
    GameState::arena = false;
    CombatUnit::notBattleTimer = 0;
    const char* spells[6]
        = { "Test/Explosion", "Test/Energy", "Test/Flow", "Test/Stun", "Test/Aura", "Test/Healing" };
    for (int i = 0; i < 6; ++i) {
        // The index is captured by value because the function runs later, when the prefab is
        // instantiated and the loop is over.
        Prefabs::Register(spells[i], [i](GameObject& root) {
            root.tag = "Spell";
            root.AddComponent<Rigidbody2D>()->isKinematic = true;
            auto* c = root.AddComponent<CircleCollider2D>();
            c->isTrigger = true;
            c->radius = 1.5f;
            auto* h = root.AddComponent<SpellHelper>();
            // Only the flow, at index 2, is a lasting effect, with a life of 5 seconds; the others
            // start with 0.
            h->isProceeding = i == 2;
            h->timeAlive = i == 2 ? 5.f : 0.f;
        });
    }
    Prefabs::Register("Test/Bolt", [](GameObject& root) {
        root.tag = "Spell";
        root.AddComponent<Rigidbody2D>()->isKinematic = true;
        auto* c = root.AddComponent<CircleCollider2D>();
        c->isTrigger = true;
        c->radius = 0.3f;
        root.AddComponent<SpellHelper>()->isAction = true;
    });
    Prefabs::Register("Test/Arrow", [](GameObject& root) {
        root.AddComponent<Rigidbody2D>()->isKinematic = true;
        auto* b = root.AddComponent<BoxCollider2D>();
        b->isTrigger = true;
        root.AddComponent<ArrowScript>();
    });
}

CharacterControls* CombatFixture::MakeControls()
{
    controls = GameObject::Create("CharacterControls")->AddComponent<CharacterControls>();
    return controls;
}

ActiveSpellManager* CombatFixture::MakeManager(float spellRadius)
{
    GameObject* o = GameObject::Create("SpellManager");
    manager = o->AddComponent<ActiveSpellManager>();
    // The player's maximum health stays at the fixture's 200.
    manager->startPlusHealthEquip = 100;
    // Keeps the order used in SetUp, since the list is filled by position.
    for (const char* n :
        { "Test/Explosion", "Test/Energy", "Test/Flow", "Test/Stun", "Test/Aura", "Test/Healing" })
        manager->Spell.push_back(PrefabRef { n });
    manager->SpellEnemy = { PrefabRef { "Test/Bolt" }, PrefabRef { "Test/Bolt" }, PrefabRef { "Test/Bolt" } };
    (void)spellRadius;
    return manager;
}

CombatUnit* CombatFixture::MakePlayer(ClassChar cls, Vector3 at)
{
    GameObject* root = GameObject::Create("Player");
    root->tag = "Player";
    root->transform().SetPosition(at);
    root->AddComponent<Rigidbody2D>();
    root->AddComponent<CircleCollider2D>()->radius = 0.35f;
    const struct {
        const char* name;
        Vector2 at;
    } boxes[4] = { { "Right", { 0.75f, 0 } }, { "Left", { -0.75f, 0 } }, { "Front", { 0, -0.75f } },
        { "Back", { 0, 0.75f } } };
    // Four trigger boxes, one for each side. With an offset of 0.75 and a half size of 0.65, the
    // right one covers x from 0.1 to 1.4 and y from -0.65 to 0.65.
    for (const auto& b : boxes) {
        GameObject* o = GameObject::Create(b.name, root);
        auto* box = o->AddComponent<BoxCollider2D>();
        box->isTrigger = true;
        box->size = { 1.3f, 1.3f };
        box->offset = b.at;
    }
    // The rig and its clips are in place before the unit that uses them is added.
    BattleData::Main().ApplyClips(*root->AddComponent<CharacterRig>());
    auto* unit = root->AddComponent<CombatUnit>();
    for (int i = 0; i < 4; ++i)
        unit->spellPoint[static_cast<size_t>(i)]
            = &GameObject::Create("SpellPoint" + std::to_string(i), root)->transform();
    unit->hitPoint.push_back(&GameObject::Create("HitPoint", root)->transform());
    unit->Arrow = PrefabRef { "Test/Arrow" };
    unit->curClass = cls;
    unit->StartHealth = 200;
    unit->curHealth = 200;
    // Without controls the player stands alone, and nothing links to it if they are made later.
    if (controls)
        controls->Character = unit;
    return unit;
}

CombatUnit* CombatFixture::MakeEnemy(Vector3 at, ClassChar cls)
{
    // The counter gives each enemy a name of its own.
    GameObject* root = GameObject::Create("Enemy" + std::to_string(enemyCount++));
    root->tag = "Enemy";
    root->transform().SetPosition(at);
    root->AddComponent<Rigidbody2D>();
    root->AddComponent<CircleCollider2D>()->radius = 0.35f;
    // The trigger reaches 0.55 from the centre, beyond the body's 0.35, so contact begins before
    // the bodies touch. Health is not set here; a test that needs exact numbers sets it.
    auto* contact = root->AddComponent<BoxCollider2D>();
    contact->isTrigger = true;
    contact->size = { 1.1f, 1.1f };
    BattleData::Main().ApplyClips(*root->AddComponent<CharacterRig>());
    auto* unit = root->AddComponent<CombatUnit>();
    unit->curClass = cls;
    return unit;
}

// A unit with no body, colliders or rig. Tests put it into a contact list themselves and set the
// health they need.
CombatUnit* CombatFixture::Bare(bool player)
{
    GameObject* root = GameObject::Create(player ? "Player" : "Enemy");
    root->tag = player ? "Player" : "Enemy";
    return root->AddComponent<CombatUnit>();
}
