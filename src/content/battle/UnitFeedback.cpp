/*
 * Turns a unit's hit and death events into passing visual effects. A hit sets flash and knock to 1
 * and picks a direction; LateUpdate then runs both down to 0 and writes them onto the sprites of
 * the view the rig shows. The same pass steers the health bar's opacity from the unit's health.
 * Death copies the sprites to a separate object, which fades by itself and does not depend on the
 * unit any more.
 */
#include "content/battle/UnitFeedback.h"

#include "combat/BattleStage.h"
#include "combat/CombatEvents.h"
#include "combat/CombatUnit.h"
#include "content/battle/BattleLayers.h"
#include "core/Events.h"
#include "dungeon/CameraFollow2D.h"

#include "platform/CharacterRig.h"
#include "platform/GameObject.h"
#include "platform/Physics2D.h"
#include "platform/Rendering.h"
#include "platform/Time.h"
#include "platform/UI.h"

#include <algorithm>
#include <limits>

CombatUnit* UnitFeedback::Unit() const
{
    return GetComponent<CombatUnit>();
}

// An event may concern another unit, so each handler first compares its unit with the one on this
// object.
void UnitFeedback::Awake()
{
    Events::Subscribe<UnitHit>(*this, [this](const UnitHit& e) {
        if (&e.unit == Unit())
            Struck(e.amount, e.dodged);
    });
    Events::Subscribe<EnemyDied>(*this, [this](const EnemyDied& e) {
        if (&e.unit == Unit())
            LeaveBody();
    });
}

// The result is not normalised, and it is zero when there is nobody to measure from: no stage or
// hero for an enemy, no enemy collider within 3 units for the hero.
Vector2 UnitFeedback::AwayFromBlow() const
{
    const Vector2 me = transform().position().xy();
    CombatUnit* unit = Unit();
    if (unit && !unit->isPlayer) {
        CombatUnit* hero = BattleStage::current ? BattleStage::current->PlayerUnit() : nullptr;
        return hero ? me - hero->transform().position().xy() : Vector2 {};
    }
    Vector2 nearest {};
    float best = std::numeric_limits<float>::max();
    for (Collider2D* c : Physics2D::Get().OverlapCircleAll(me, 3, false, 1u << BattleLayers::Enemy)) {
        const Vector2 d = me - c->transform().position().xy();
        if (d.sqrMagnitude() < best) {
            best = d.sqrMagnitude();
            nearest = d;
        }
    }
    return nearest;
}

void UnitFeedback::Struck(float amount, bool dodged)
{
    if (dodged || amount <= 0)
        return;
    flash = 1;
    knock = 1;
    const Vector2 away = AwayFromBlow();
    // Below about 0.001 units the direction means nothing and normalising could divide by zero, so
    // the sprite goes straight up.
    knockAway = away.sqrMagnitude() > 1e-6f ? away.normalized() : Vector2 { 0, 1 };
    barAlpha = std::max(barAlpha, 0.01f);
    CombatUnit* unit = Unit();
    if (unit && unit->isPlayer && CameraFollow2D::_internal)
        CameraFollow2D::_internal->Shake(ShakeSeconds, ShakeAmplitude);
}

void UnitFeedback::StepBar(float dt)
{
    CombatUnit* unit = Unit();
    GameObject* bar = unit ? unit->newHpBar : nullptr;
    if (!bar || bar->destroyed())
        return;
    auto* group = bar->GetComponent<CanvasGroup>();
    if (!group)
        group = bar->AddComponent<CanvasGroup>();
    // On the map the bars are the units' markers, always shown.
    const bool map = BattleStage::current && BattleStage::current->MapView();
    const bool hurt = unit->curHealth < unit->StartHealth;
    // The hold is refilled while the unit is hurt, so a healed unit's bar stays 1 s and then takes
    // 0.6 s to fade from full.
    barHold = hurt ? BarHoldSeconds : std::max(0.f, barHold - dt);
    const bool wanted = map || hurt || barHold > 0;
    if (wanted)
        barAlpha = std::min(1.f, barAlpha + dt / BarFadeInSeconds);
    else
        barAlpha = std::max(0.f, barAlpha - dt / BarFadeOutSeconds);
    // barAlpha also rises during the map view, so a healthy unit's bar fades out afterwards
    // instead of vanishing at once.
    group->alpha = map ? 1 : barAlpha;
}

void UnitFeedback::LateUpdate()
{
    const float dt = Time::deltaTime();
    StepBar(dt);
    auto* rig = GetComponent<CharacterRig>();
    GameObject* view = rig ? rig->ViewObject(rig->shownView()) : nullptr;
    // A unit at rest that was last drawn at rest in this view has nothing to write.
    if (!view || (flash == 0 && knock == 0 && view == settledView))
        return;
    // A 0.016 s step after a blow leaves flash at about 0.89 and knock at 0.87, an offset of about
    // 0.12 units.
    flash = std::max(0.f, flash - dt / FlashSeconds);
    knock = std::max(0.f, knock - dt / KnockSeconds);
    for (SpriteRenderer* r : view->GetComponentsInChildren<SpriteRenderer>())
        if (r->sortingOrder > 0) // the body and what it wears; the shadow stays dark
            r->flash = flash;
    // Out and back: the sprite is furthest away at the blow and home again as the knock ends.
    const Vector2 offset = knockAway * (KnockDistance * knock);
    const Vector3 local = view->transform().localPosition();
    // x and y are replaced, not added to, so the view must rest at 0, 0 in its parent; z is kept.
    view->transform().SetLocalPosition(Vector3 { offset.x, offset.y, local.z });
    settledView = flash == 0 && knock == 0 ? view : nullptr;
}

void UnitFeedback::LeaveBody()
{
    auto* rig = GetComponent<CharacterRig>();
    GameObject* view = rig ? rig->ViewObject(rig->shownView()) : nullptr;
    if (!view)
        return;
    GameObject* body = GameObject::Create("FallenBody");
    body->transform().SetPosition(transform().position());
    body->transform().SetLocalScale(transform().lossyScale());
    if (auto* group = GetComponent<SortingGroup>())
        body->AddComponent<SortingGroup>()->feet = group->feet;
    const Vector3 root = transform().position();
    const Vector3 scale = transform().lossyScale();
    for (SpriteRenderer* r : view->GetComponentsInChildren<SpriteRenderer>()) {
        GameObject* part = GameObject::Create("Part", body);
        // Offsets are world distances, so they are divided by the body's scale: 1 unit at scale 2
        // becomes 0.5 locally. A scale of 0 is not divided by.
        const Vector3 p = r->transform().position() - root;
        part->transform().SetLocalPosition(
            Vector3 { scale.x != 0 ? p.x / scale.x : p.x, scale.y != 0 ? p.y / scale.y : p.y, p.z });
        auto* copy = part->AddComponent<SpriteRenderer>();
        copy->sprite = r->sprite;
        copy->color = r->color;
        copy->flipX = r->flipX;
        copy->flipY = r->flipY;
        copy->sortingOrder = r->sortingOrder;
        copy->sortingLayer = r->sortingLayer;
        copy->size = r->size;
    }
    body->AddComponent<FadingBody>();
}

void FadingBody::Update()
{
    age += Time::deltaTime();
    const float alpha = seconds > 0 ? std::clamp(1 - age / seconds, 0.f, 1.f) : 0;
    // The minimum keeps a part from brightening: one that starts at 0.5 stays there until 0.4 of
    // the 0.8 seconds have passed.
    for (SpriteRenderer* r : gameObject()->GetComponentsInChildren<SpriteRenderer>())
        r->color.a = std::min(r->color.a, alpha);
    if (age >= seconds)
        Destroy(gameObject());
}
