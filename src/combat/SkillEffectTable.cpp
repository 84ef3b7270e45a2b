#include "combat/SkillEffectTable.h"

#include "combat/ActiveSpellManager.h"
#include "combat/BattleStage.h"
#include "combat/CombatUnit.h"
#include "combat/SpellEffects.h"
#include "combat/SpellHelper.h"
#include "core/Hits.h"
#include "core/SoundManager.h"

#include "platform/CharacterRig.h"
#include "platform/GameObject.h"
#include "platform/Physics2D.h"
#include "platform/Random.h"

namespace {
using Cast = SkillEffectTable::Cast;
using Motion = SkillEffectTable::Motion;

constexpr Color Red { 1, 0, 0, 1 };

void Impact(CombatUnit* u)
{
    if (SpellEffects::instance)
        SpellEffects::instance->GetSpellEffect(u->transform().position());
}

// A copy of effect template `index` that carries the cast's power as the damage of skill `id`.
SpellHelper* SpellObject(Cast& c, int index, Vector3 at, int id)
{
    GameObject* o = c.manager.MakeSpell(index, at);
    SpellHelper* h = o ? o->GetComponent<SpellHelper>() : nullptr;
    if (h) {
        h->damage = c.power;
        h->id = id;
    }
    return h;
}

// The basic attack: a Warrior strikes the first contact only.
void BasicStrike(Cast& c)
{
    SoundManager::_PlaySound(SoundId::SwordShot);
    if (!c.contacts.empty()) {
        c.contacts.front()->TakeDamage(c.power, 0);
        Impact(c.contacts.front());
    }
}

void BasicShot(Cast& c)
{
    SoundManager::_PlaySound(SoundId::BowShot);
    c.manager.ShootArrow(c.origin, false, 0);
}

// An Archer's skill arrow: what it does is the arrow's, when it hits.
void SkillArrow(Cast& c)
{
    c.manager.ShootArrow(c.origin, true, c.id);
}

// Explosion by a Warrior: the explosion is only a picture (its trigger off); every contact
// takes the damage.
void ExplosionStrike(Cast& c)
{
    if (GameObject* o = c.manager.MakeSpell(0, c.castPoint))
        if (auto* collider = o->GetComponent<CircleCollider2D>())
            collider->SetEnabled(false);
    for (CombatUnit* u : c.contacts) {
        u->TakeDamage(c.power, 1);
        Impact(u);
    }
}

void EnergyFromCastPoint(Cast& c)
{
    SpellObject(c, 1, c.castPoint, 2);
}

void EnergyFromShotOrigin(Cast& c)
{
    SpellObject(c, 1, c.origin, 2);
}

void StunContacts(Cast& c)
{
    for (CombatUnit* u : c.contacts) {
        u->stunTimer = c.power;
        Hits::AddHit(u->transform().position(), "STUN", Red, Random::Range(2.f, 3.f), "");
        Impact(u);
    }
}

void WitchcraftFlow(Cast& c)
{
    SpellObject(c, 2, c.castPoint, 4);
}

// The aura follows the player for 4 s and hurts what is inside once a second.
void PoisonAura(Cast& c)
{
    const Vector3 p = c.player.transform().position();
    if (SpellHelper* h = SpellObject(c, 4, { p.x, p.y, -6 }, 5)) {
        h->timeAlive = 4;
        h->isProceeding = true;
    }
}

// Sprint: 3 more movement speed while it lasts; the manager takes back what was added.
void Sprint(Cast& c)
{
    ActiveSpellManager& m = c.manager;
    if (BattleStage* stage = BattleStage::current) {
        m.oldSpeed = static_cast<float>(stage->PlayerSpeed());
        stage->PlayerSpeed() += 3;
        m.newSpeed = static_cast<float>(stage->PlayerSpeed());
        m.diffSpeed = m.newSpeed - m.oldSpeed;
    }
    m.sprintTimer = c.power;
}

// Temporary Protection doubles the armour the player has at the moment of casting.
void Protection(Cast& c)
{
    c.manager.defTimer = c.power;
    ActiveSpellManager::diffDef = c.player.armor * 2 - c.player.armor;
}

// A fresh bleed ticks at once, then once a second for 5 s.
void BleedContacts(Cast& c)
{
    for (CombatUnit* u : c.contacts) {
        u->bleedTimer = 5;
        u->bleedSecTimer = 1;
        u->bleedDamage = c.power;
        Impact(u);
    }
}

// The healing strike takes its damage itself when it is created.
void HealingStrike(Cast& c)
{
    if (GameObject* o = c.manager.MakeSpell(5, c.castPoint))
        if (auto* h = o->GetComponent<SpellHelper>())
            h->id = 9;
}

void DirectedAnger(Cast&)
{
    ActiveSpellManager::xDamageTimer = ActiveSpellManager::xDamageTimeActive;
}

struct Row {
    // The motion of a melee class (Warrior, Mage) and of an Archer.
    Motion melee;
    Motion archer;
    // By class: Warrior, Mage, Archer.
    SkillEffectTable::Effect effect[3];
};

// clang-format off
constexpr Row Rows[ActiveSpellManager::SkillCount] = {
    /* 0 basic attack   */ { Motion::Slash,   Motion::Shot,    { BasicStrike, nullptr, BasicShot } },
    /* 1 Explosion      */ { Motion::Jab,     Motion::Shot,    { ExplosionStrike, nullptr, SkillArrow } },
    /* 2 Energy bundle  */ { Motion::Jab,     Motion::Shot,    { EnergyFromCastPoint, nullptr, EnergyFromShotOrigin } },
    /* 3 Stun           */ { Motion::Stab,    Motion::Shot,    { StunContacts, nullptr, SkillArrow } },
    /* 4 Witchcraft     */ { Motion::Jab,     Motion::Jab,     { WitchcraftFlow, WitchcraftFlow, WitchcraftFlow } },
    /* 5 Poisonous Aura */ { Motion::Jab,     Motion::Jab,     { PoisonAura, PoisonAura, PoisonAura } },
    /* 6 Sprint         */ { Motion::Instant, Motion::Instant, { Sprint, Sprint, Sprint } },
    /* 7 Protection     */ { Motion::Instant, Motion::Instant, { Protection, Protection, Protection } },
    /* 8 Bleeding       */ { Motion::Stab,    Motion::Shot,    { BleedContacts, nullptr, SkillArrow } },
    /* 9 Healing Strike */ { Motion::Jab,     Motion::Shot,    { HealingStrike, nullptr, SkillArrow } },
    /* 10 Anger         */ { Motion::Instant, Motion::Instant, { DirectedAnger, DirectedAnger, DirectedAnger } },
};
// clang-format on

const Row* RowOf(int id)
{
    return id >= 0 && id < ActiveSpellManager::SkillCount ? &Rows[id] : nullptr;
}
}

SkillEffectTable::Effect SkillEffectTable::For(int id, ClassChar cls)
{
    const Row* row = RowOf(id);
    if (!row || cls < Warrior || cls > Archer)
        return nullptr;
    return row->effect[cls];
}

SkillEffectTable::Motion SkillEffectTable::MotionFor(int id, ClassChar cls)
{
    const Row* row = RowOf(id);
    if (!row)
        return Motion::Instant;
    return cls == Archer ? row->archer : row->melee;
}

const char* SkillEffectTable::ActionOf(Motion motion, const CharacterRig& rig)
{
    switch (motion) {
    case Motion::Slash:
        return rig.IsTwoHanded() ? CharacterRig::Slash2H : CharacterRig::Slash1H;
    case Motion::Jab:
        return CharacterRig::Jab;
    case Motion::Stab:
        return CharacterRig::Stab;
    case Motion::Shot:
        return CharacterRig::ShotBow;
    case Motion::Instant:
        break;
    }
    return "";
}

void SkillEffectTable::Apply(Cast& cast)
{
    if (Effect effect = For(cast.id, cast.player.curClass))
        effect(cast);
}
