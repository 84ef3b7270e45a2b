/*
 * Drives one spell object from its start to its timed removal, with id choosing the behaviour and
 * isEnemy the side. Start settles depth, damage and lifetime, Update moves the object and runs its
 * timers, and the trigger callbacks do the hitting. Entering applies the first effect and, for
 * areas and the aura, lists the victim in enemyInAOE; staying repeats the damage on that list;
 * leaving or destruction gives slowed units their speed back. An enemy's bolt acts on entry alone.
 */
#include "combat/SpellHelper.h"

#include "combat/ActiveSpellManager.h"
#include "combat/CombatUnit.h"
#include "core/Hits.h"
#include "core/SoundManager.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Physics2D.h"
#include "platform/Random.h"
#include "platform/Time.h"

#include <algorithm>
#include <fmt/format.h>

namespace {
// Victims are told apart by the tag of the collider's own object.
GameObject* OwnerOf(Collider2D& other)
{
    return other.gameObject();
}

std::string Whole(float v)
{
    // A value that rounds to zero gives an empty text, so 0.4 leaves just the sign in the caller's
    // label, while 12.3 gives 12.
    const float r = std::round(v);
    return r == 0 ? std::string() : fmt::format("{:.0f}", r);
}
}

bool SpellHelper::Listed(const CombatUnit* unit) const
{
    return std::any_of(
        enemyInAOE.begin(), enemyInAOE.end(), [unit](const Ref<CombatUnit>& e) { return e == unit; });
}

void SpellHelper::Start()
{
    GameObject* p = GameObject::FindWithTag("Player");
    Character = p ? p->GetComponent<CombatUnit>() : nullptr;
    Vector3 pos = transform().position();
    if (isEnemy) {
        transform().SetPosition(Vector3 { pos.x, pos.y, -6.5f });
    } else {
        if (id == 3) {
            _coll = GetComponent<CircleCollider2D>();
        } else if (id == 5) {
            if (Character)
                pos = Character->transform().position();
        } else if (ActiveSpellManager::instance) {
            // The damage is read once, at the start, from the skill being cast; ids 3 and 5 do not
            // come here and keep the field's value.
            const int s = ActiveSpellManager::spellIdChar;
            if (s >= 0 && s < ActiveSpellManager::SkillCount)
                damage = ActiveSpellManager::instance->damageSpell[static_cast<size_t>(s)];
        }
        transform().SetPosition(Vector3 { pos.x, pos.y, -6 });
    }
    Destroy(gameObject(), timeAlive == 0 ? DefaultLifeTime : timeAlive);
}

void SpellHelper::Update()
{
    const float dt = Time::deltaTime();
    if (isAction) {
        if (isEnemy) {
            Vector3 p = transform().position();
            // direction is the point flown to, not a heading: in a frame of 0.02 s the bolt covers
            // 0.28 units, and it stops on arrival.
            Vector2 next = Vector2::MoveTowards(p.xy(), direction.xy(), 14 * dt);
            transform().SetPosition(Vector3 { next.x, next.y, p.z });
        } else if (Character) {
            const Vector2 facing = Character->Direction / 11.f;
            transform().Translate(Vector3 { facing.x, facing.y, 0 });
        }
    }
    if (timerSpell <= 1)
        timerSpell += dt;
    if (timerDamageChar <= 1)
        timerDamageChar += dt;
    if (id == 5 && !isEnemy && Character) {
        const Vector3 p = Character->transform().position();
        transform().SetPosition(Vector3 { p.x, p.y, -6 });
        // The aura costs its owner 6% of StartHealth about once a second: 12 for a StartHealth of
        // 200.
        if (timerDamageChar >= 1) {
            const float selfDamage = Character->StartHealth * 0.06f;
            Character->TakeDamage(selfDamage, 5);
            Hits::AddHit(Character->transform().position(), "-" + Whole(selfDamage), { 1, 0, 0, 1 },
                Random::Range(1.75f, 3.f), "");
            timerDamageChar = 0;
        }
    }
    // The stun burst catches enemies only until timeDisCollider runs out; after that the object
    // lives on with its collider off.
    if (id == 3 && !isEnemy) {
        if (timeDisCollider > 0)
            timeDisCollider -= dt;
        else if (_coll && _coll->enabled())
            _coll->SetEnabled(false);
    }
}

void SpellHelper::OnTriggerEnter2D(Collider2D& other)
{
    // An earlier contact may already have destroyed the object, and a bolt must not hit twice.
    if (gameObject()->destroyed())
        return;
    GameObject* o = OwnerOf(other);
    if (!o)
        return;
    if (isEnemy) {
        if (o->CompareTag("Player") && !other.isTrigger) {
            if (auto* unit = o->GetComponent<CombatUnit>()) {
                SoundManager::_PlaySound(SoundId::EnemyHit);
                unit->TakeDamage(damage * 0.95f, id);
            }
            Destroy(gameObject());
        }
        return;
    }
    // A unit is one body to a spell: its contact trigger does not count as a second entry.
    if (!o->CompareTag("Enemy") || other.isTrigger)
        return;
    CombatUnit* unit = o->GetComponent<CombatUnit>();
    if (!unit)
        return;
    switch (id) {
    case 3:
        unit->stunTimer = timeAlive;
        Hits::AddHit(unit->transform().position(), "STUN!", { 1, 0, 0, 1 }, Random::Range(2.f, 2.4f), "");
        break;
    case 5:
        // Slowing only an unlisted unit keeps the division single, matched by one multiplication
        // on leaving: 3.4 becomes 2, then 3.4 again.
        if (!Listed(unit)) {
            enemyInAOE.push_back(unit);
            unit->speed /= AuraSlow;
        }
        break;
    case 9:
        // The count runs over the spell's whole life, so a fifth entry neither hurts nor heals.
        // Each counted one restores 7% of StartHealth: 14 for 200.
        if (numDamageEnemy < HealingStrikeTargets) {
            ++numDamageEnemy;
            unit->TakeDamage(damage, 9);
            if (Character) {
                const float heal = Character->StartHealth * 0.07f;
                Character->curHealth += heal;
                Hits::AddHit(Character->transform().position(), "+" + Whole(heal), { 0, 1, 0, 1 },
                    Random::Range(1.7f, 2.1f), "");
            }
            Log::Info("SpellHelper: healing strike hit {}", numDamageEnemy);
        }
        break;
    default:
        if (!Listed(unit))
            enemyInAOE.push_back(unit);
        unit->TakeDamage(damage, id);
        unit->maxDistance = 15;
        break;
    }
}

void SpellHelper::OnTriggerStay2D(Collider2D& other)
{
    GameObject* o = OwnerOf(other);
    if (!o || !o->CompareTag("Enemy") || isEnemy || other.isTrigger)
        return;
    // One timer serves the whole area: the first call after a second damages every listed unit,
    // and the reset turns away the calls for the other enemies inside.
    if (isProceeding && timerSpell >= 1) {
        for (auto& e : enemyInAOE)
            if (CombatUnit* u = e.get())
                u->TakeDamage(damage, id);
        timerSpell = 0;
    }
}

void SpellHelper::OnTriggerExit2D(Collider2D& other)
{
    GameObject* o = OwnerOf(other);
    if (!o || !o->CompareTag("Enemy") || other.isTrigger)
        return;
    CombatUnit* unit = o->GetComponent<CombatUnit>();
    if (!unit || !Listed(unit))
        return;
    // Only listed units get this far, so a unit that was not slowed is not sped up.
    if (id == 5)
        unit->speed *= AuraSlow;
    enemyInAOE.erase(std::remove_if(enemyInAOE.begin(), enemyInAOE.end(),
                         [unit](const Ref<CombatUnit>& e) { return e == unit; }),
        enemyInAOE.end());
}

void SpellHelper::OnDestroy()
{
    // The physics layer reports the leaves of a destroyed trigger; this catches an aura whose
    // enemies were never reported (a scene torn down at once), so no enemy stays slowed.
    if (id == 5)
        for (auto& e : enemyInAOE)
            if (CombatUnit* u = e.get())
                u->speed *= AuraSlow;
    enemyInAOE.clear();
}

void SpellHelper::DestroySpell()
{
    Destroy(gameObject());
}
