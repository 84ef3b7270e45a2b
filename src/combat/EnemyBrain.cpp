/*
 * Decides what an enemy does, working on the fields of the CombatUnit it is given. PhysicsStep()
 * measures the distance to the player and moves the enemy; Frame() turns that distance into the
 * chase flag and the target, and starts the close attack. The contact methods set or clear the
 * same target, unit.Enemy, which makes PhysicsStep() stand still during a chase. CombatUnit builds
 * a new brain for each call, so whatever must last is kept in the unit.
 */
#include "combat/EnemyBrain.h"

#include "combat/ActiveSpellManager.h"
#include "combat/BattleStage.h"
#include "combat/CombatUnit.h"
#include "combat/EnemyLevels.h"
#include "core/GameState.h"

#include "platform/CharacterRig.h"
#include "platform/GameObject.h"
#include "platform/Random.h"

#include <cmath>

namespace {
constexpr Vector2 Left { -1, 0 };
constexpr Vector2 Right { 1, 0 };
constexpr Vector2 Up { 0, 1 };
constexpr Vector2 Down { 0, -1 };
}

void EnemyBrain::RollStats()
{
    CombatUnit& u = unit;
    const int L = GameState::lvlGeneral;
    const EnemyLevels::Band& band = EnemyLevels::Main().At(L);
    u.damage = static_cast<float>(Random::Range(band.damage.low, band.damage.high));
    u.StartHealth = static_cast<float>(Random::Range(band.health.low, band.health.high));
    // Drawn before the growth, used after it: the draws keep their order.
    const float r = Random::Range(0.f, 2.5f);
    const float hf = band.healthGrowth.At(L);
    const float df = band.damageGrowth.At(L);
    // The growth is applied once per level: 100 health with a factor of 1.1 on level 3 becomes
    // 133.1.
    for (int i = 0; i < L; ++i) {
        u.StartHealth *= hf;
        u.damage *= df;
    }
    // About half of the enemies also shoot.
    if (r <= 1.25f) {
        u.isRange = true;
        u.CD = 1.25f;
        // The upper bound is excluded, so the effect is 0, 1 or 2.
        u.idEffect = Random::Range(0, 3);
    }
    // Boss factors multiply the grown values, so they scale with the level too. The resistance
    // goes into statics that TakeDamage() reads when a boss is struck.
    if (u.isBoss) {
        u.transform().SetLocalScale({ 1.7f, 1.7f, 0 });
        u.damage *= band.bossDamage;
        u.StartHealth *= band.bossHealth;
        CombatUnit::idSpellBoss = GameState::idBoss;
        CombatUnit::valueBoss = static_cast<float>(GameState::valueBoss);
    }
    u.maxDistance = 11;
    u.targetDistance = 0.5f;
    // Last, so that the enemy starts with its full health after growth and boss factor.
    u.curHealth = u.StartHealth;
}

// With a facing that is none of the four, the last cast point stays in use.
void EnemyBrain::AimCastPoint()
{
    CombatUnit& u = unit;
    if (CombatUnit::SameFacing(u.Direction, Left))
        u.curHitPointEnemy = u.hitPointEnemy[0];
    else if (CombatUnit::SameFacing(u.Direction, Right))
        u.curHitPointEnemy = u.hitPointEnemy[1];
    else if (CombatUnit::SameFacing(u.Direction, Up))
        u.curHitPointEnemy = u.hitPointEnemy[2];
    else if (CombatUnit::SameFacing(u.Direction, Down))
        u.curHitPointEnemy = u.hitPointEnemy[3];
}

void EnemyBrain::Frame()
{
    CombatUnit& u = unit;
    // The distance comes from the latest physics step. With the limits 0.5 and 11, a distance of 6
    // means chase, while 0.3 is close enough and 12 too far.
    u.needFindPlayer = u.targetDistance <= u.distXY && u.distXY <= u.maxDistance;
    if (u.curClass == Archer) {
        if (!u.needFindPlayer) {
            CombatUnit* p = BattleStage::current ? BattleStage::current->PlayerUnit() : nullptr;
            u.Enemy = p;
        }
        // Comes after the assignment above and overrules it: at 12 the target is set and cleared
        // again at once.
        if (u.distXY >= 10)
            u.Enemy = nullptr;
    }
    // The close attack, number 0, needs a target, a finished wait, life, no stun and no truce.
    if (u.Enemy && u.Timer <= 0 && u.curHealth > 0 && !u.inStun && CombatUnit::notBattleTimer <= 0
        && ActiveSpellManager::instance) {
        u.curIdEnemySpell = 0;
        ActiveSpellManager::instance->DefaultAttackEnemy(&u, 0);
    }
}

// Adds the distances on both axes, so 3 across and 4 down give 7, not 5. Without a player it
// returns -1 and leaves the old distance in the unit.
float EnemyBrain::MeasureToPlayer()
{
    CombatUnit* player = unit.Player();
    if (!player)
        return -1;
    unit.distance = unit.transform().position() - player->transform().position();
    unit.distXY = std::fabs(unit.distance.x) + std::fabs(unit.distance.y);
    return unit.distXY;
}

void EnemyBrain::MoveToward(Vector3 target, float maxStep)
{
    Vector3 p = unit.transform().position();
    // The step ends at the target if that is nearer than maxStep, so the enemy does not swing back
    // and forth over it.
    Vector2 next = Vector2::MoveTowards(p.xy(), target.xy(), maxStep);
    unit.transform().SetPosition(Vector3 { next.x, next.y, 0 });
}

void EnemyBrain::PhysicsStep(float dt)
{
    CombatUnit& u = unit;
    CombatUnit* player = u.Player();
    u.curPos = u.transform().position();
    MeasureToPlayer();
    if (u.needFindPlayer && player) {
        if (u.Enemy) {
            if (u.curHealth > 0)
                u.SetRigState(RigState::Idle);
            return;
        }
        const Vector3 target = player->transform().position();
        // A chasing enemy turns only left or right, even if the player is straight above;
        // ContactStay() is what turns it up or down.
        u.SetDirection(u.curPos.x < target.x ? Right : Left);
        if (u.curHealth <= 0 || u.inStun)
            return;
        u.SetRigState(RigState::Run);
        MoveToward(target, u.speed * dt);
        // An enemy that shoots fires attack 1 on the run, without a target in unit.Enemy. The same
        // timer and truce hold as for the close attack.
        if (u.isRange && u.Timer <= 0 && u.curHealth > 0 && !u.inStun && CombatUnit::notBattleTimer <= 0
            && ActiveSpellManager::instance) {
            u.curIdEnemySpell = 1;
            ActiveSpellManager::instance->DefaultAttackEnemy(&u, 1);
        }
        return;
    }
    const bool atHome = CombatUnit::SameFacing(u.curPos.xy(), u.startPos.xy())
        && std::fabs(u.curPos.z - u.startPos.z) < 1e-5f;
    // A stunned enemy waits where it is and walks home after the stun.
    if (atHome || u.inStun) {
        if (u.curHealth > 0) {
            u.SetRigState(RigState::Idle);
            u.SetDirection(Right);
        }
    } else if (u.curHealth > 0) {
        u.SetRigState(RigState::Run);
        MoveToward(u.startPos, u.speed * dt);
        u.SetDirection(u.curPos.x < u.startPos.x ? Right : Left);
    }
}

void EnemyBrain::ContactEnter(GameObject& other)
{
    if (other.CompareTag("Player"))
        unit.Enemy = other.GetComponent<CombatUnit>();
}

void EnemyBrain::ContactStay(GameObject& o)
{
    if (!o.CompareTag("Player"))
        return;
    // The one further down the screen is drawn in front.
    const float py = o.transform().position().y;
    const Vector3 own = unit.transform().position();
    Vector3 pp = o.transform().position();
    // Acts only from a height difference of 1: with the enemy at y 2 and the player at 3.5, the
    // player's z becomes the enemy's plus 0.1, which puts the player behind, and the enemy looks
    // up. Closer than that, depth and facing stay as they are.
    if (py > own.y && py - own.y >= 1) {
        o.transform().SetPosition(Vector3 { pp.x, pp.y, own.z + 0.1f });
        unit.SetDirection(Up);
    } else if (py <= own.y && own.y - py >= 1) {
        o.transform().SetPosition(Vector3 { pp.x, pp.y, own.z - 0.1f });
        unit.SetDirection(Down);
    }
    // Set again on each stay, so a target cleared by Frame() returns while the contact lasts.
    unit.Enemy = o.GetComponent<CombatUnit>();
}

void EnemyBrain::ContactExit(GameObject& other)
{
    if (other.CompareTag("Player"))
        unit.Enemy = nullptr;
}
