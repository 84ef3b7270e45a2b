#include "content/battle/AimAssist.h"

#include "combat/ArrowScript.h"
#include "combat/CombatUnit.h"
#include "content/battle/BattleData.h"
#include "content/battle/BattleLayers.h"
#include "dungeon/JstPos.h"

#include "platform/GameObject.h"
#include "platform/Physics2D.h"
#include "platform/Settings.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// How far in front of the hero's centre its casts start (the spell points).
constexpr float CastOffset = 0.7f;
// An arrow steps once a frame, at the game's 60 frames a second.
constexpr float ArrowStepsPerSecond = 60;
// The energy bundle moves a facing's eleventh each frame.
constexpr float BundleStepsPerUnit = 11;

float SpellRadius(const char* key)
{
    const auto& spells = BattleData::Main().spells;
    auto it = spells.find(key);
    return it == spells.end() ? 0 : it->second.radius;
}

float SpellSeconds(const char* key)
{
    const auto& spells = BattleData::Main().spells;
    auto it = spells.find(key);
    return it == spells.end() ? 0 : it->second.timeAlive;
}
}

float AimAssist::Reach(int skill, bool archer)
{
    const BattleData& data = BattleData::Main();
    const float melee = data.facingReach + std::max(data.facingBox.x, data.facingBox.y) / 2;
    const float arrow
        = data.arrowSpeed > 0 ? ArrowScript::LifeTime * ArrowStepsPerSecond / data.arrowSpeed : 0;
    switch (skill) {
    case 0: // the basic attack
    case 1: // the sweeping strike, or a piercing arrow
    case 3: // the stun, or a stunning arrow
    case 8: // the bleeding cut, or a bleeding arrow
        return archer ? arrow : melee;
    case 2: // the energy bundle flies on along the facing
        return CastOffset + SpellSeconds("EnergyBundle") * ArrowStepsPerSecond / BundleStepsPerUnit
            + SpellRadius("EnergyBundle");
    case 4: // the witchcraft flow lands in front
        return CastOffset + SpellRadius("WitchcraftFlow");
    case 9: // the healing strike lands in front, or an arrow
        return archer ? arrow : CastOffset + SpellRadius("HealingStrike");
    default: // the aura, the sprint, the shield and the fury go every way or none
        return 0;
    }
}

Vector2 AimAssist::FacingTowards(Vector2 from, Vector2 to)
{
    const Vector2 d = to - from;
    if (std::fabs(d.x) >= std::fabs(d.y))
        return { d.x < 0 ? -1.f : 1.f, 0 };
    return { 0, d.y < 0 ? -1.f : 1.f };
}

bool AimAssist::Steering()
{
    if (!JstPos::instance)
        return false;
    const auto flags = JstPos::instance->Flags();
    return std::any_of(flags.begin(), flags.end(), [](bool f) { return f; });
}

void AimAssist::Aim(CombatUnit& hero, int skill)
{
    if (!Settings::Current().aimAssist || Steering())
        return;
    const float reach = Reach(skill, hero.curClass == Archer);
    if (reach <= 0)
        return;
    const Vector2 me = hero.transform().position().xy();
    CombatUnit* nearest = nullptr;
    float best = std::numeric_limits<float>::max();
    for (Collider2D* c : Physics2D::Get().OverlapCircleAll(me, reach, false, 1u << BattleLayers::Enemy)) {
        auto* unit = c->gameObject()->GetComponentInParent<CombatUnit>();
        if (!unit || unit == &hero || unit->isPlayer || !unit->alive() || unit->destroyed())
            continue;
        const float d = (unit->transform().position().xy() - me).sqrMagnitude();
        if (d < best) {
            best = d;
            nearest = unit;
        }
    }
    if (nearest)
        hero.SetDirection(FacingTowards(me, nearest->transform().position().xy()));
}
