/*
 * Moves an arrow by one step per Update and turns its first valid contact into an effect.
 * ActiveSpellManager sets direction, isFly and the carried skill after creating it; until isFly is
 * set it stays put. On a strike the arrow deals damage itself, starts bleeding, or leaves a spell
 * object behind, taking the power from the manager at that moment, and then destroys itself.
 */
#include "combat/ArrowScript.h"

#include "combat/ActiveSpellManager.h"
#include "combat/CombatUnit.h"
#include "combat/SpellEffects.h"
#include "combat/SpellHelper.h"
#include "core/Hits.h"
#include "core/VT.h"

#include "platform/GameObject.h"
#include "platform/Physics2D.h"

namespace {
// Victims are told apart by the tag of the collider's own object.
GameObject* OwnerOf(Collider2D& other)
{
    return other.gameObject();
}

// Reads the power of the skill last chosen by a button, as it stands at the strike. Without a
// manager or with an id out of range it is 0.
float CurrentPower()
{
    const int id = ActiveSpellManager::spellIdChar;
    if (!ActiveSpellManager::instance || id < 0 || id >= ActiveSpellManager::SkillCount)
        return 0;
    return ActiveSpellManager::instance->damageSpell[static_cast<size_t>(id)];
}

void Impact(Vector3 at)
{
    if (SpellEffects::instance)
        SpellEffects::instance->GetSpellEffect(at);
}
}

void ArrowScript::Awake()
{
    Destroy(gameObject(), LifeTime);
}

void ArrowScript::Update()
{
    if (!isFly)
        return;
    auto* box = GetComponent<BoxCollider2D>();
    // A larger speed makes a slower arrow: 3.5 gives about 0.29 units per Update, 7 gives about
    // 0.14. Frame time plays no part.
    const float step = 1.f / speed;
    Vector2 move {};
    float angle = 0;
    Vector2 size { 0.66f, 1.37f };
    Vector2 offset { 0.01f, 0.58f };
    switch (direction) {
    case 3:
        angle = -90;
        size = { 0.5f, 1.28f };
        offset = { 0, 0.5f };
        move = { step, 0 };
        break;
    case 2:
        angle = 90;
        size = { 0.5f, 1.28f };
        offset = { 0, 0.5f };
        move = { -step, 0 };
        break;
    case 0:
        angle = 180;
        move = { 0, -step };
        break;
    // Covers view 1, up, along with any unknown value.
    default:
        angle = 0;
        move = { 0, step };
        break;
    }
    transform().SetRotation(angle);
    if (box) {
        box->size = size;
        box->offset = offset;
    }
    transform().Translate(Vector3 { move.x, move.y, 0 });
}

void ArrowScript::OnTriggerEnter2D(Collider2D& other)
{
    // Contacts can still arrive after the arrow has been marked for destruction.
    if (gameObject()->destroyed())
        return;
    GameObject* o = OwnerOf(other);
    if (!o)
        return;
    if (o->CompareTag("Wall")) {
        Destroy(gameObject());
        return;
    }
    if (isEnemy) {
        if (o->CompareTag("Player")) {
            Impact(o->transform().position());
            Hits::AddHit(
                o->transform().position(), VT::FormatPlaces(CurrentPower(), 0), { 1, 0, 0, 1 }, 1, "");
            Destroy(gameObject());
        }
        return;
    }
    // The enemy's body, not its contact trigger, is what an arrow strikes.
    if (!o->CompareTag("Enemy") || other.isTrigger)
        return;
    CombatUnit* unit = o->GetComponent<CombatUnit>();
    // Limits the arrow to one victim, even if it touches two enemies at once.
    if (!unit || numDamageEnemy > 0)
        return;
    numDamageEnemy += 1;
    const Vector3 here = transform().position();
    // Yields null when there is no manager, no template or no SpellHelper on the copy, so callers
    // test the result before using it.
    auto spawn = [&](int index, int id) -> SpellHelper* {
        ActiveSpellManager* m = ActiveSpellManager::instance;
        if (!m || index >= static_cast<int>(m->Spell.size()) || m->Spell[static_cast<size_t>(index)].empty())
            return nullptr;
        GameObject* s = m->Spell[static_cast<size_t>(index)].Instantiate(here, 0);
        SpellHelper* h = s ? s->GetComponent<SpellHelper>() : nullptr;
        if (h)
            h->id = id;
        return h;
    };
    if (!isSpell) {
        unit->TakeDamage(CurrentPower(), 0);
        Impact(o->transform().position());
        unit->maxDistance = 15;
    } else if (idSpell == 1) {
        spawn(0, 1);
    } else if (idSpell == 3) {
        // For this skill the power is a duration: a power of 2 makes timeAlive 2.
        if (SpellHelper* h = spawn(3, 3))
            h->timeAlive = CurrentPower();
    } else if (idSpell == 8) {
        // The values are overwritten, not added, so a second arrow restarts the bleeding instead
        // of stacking it.
        unit->bleedTimer = 5;
        unit->bleedSecTimer = 1;
        unit->bleedDamage = CurrentPower();
        Impact(o->transform().position());
    } else if (idSpell == 9) {
        spawn(5, 9);
        Impact(o->transform().position());
    }
    Destroy(gameObject());
}
