#pragma once

#include "platform/Math.h"

class CombatUnit;
class GameObject;

// How an enemy unit behaves: it rolls its statistics from the stage level (EnemyLevels), chases
// the player within its range and goes home outside it, strikes a player in contact and shoots
// while it chases when it is a ranged enemy, and holds the player at the right depth while they
// touch. It keeps no state of its own: every field it reads and writes is the unit's, so the
// stage, the skills and the projectiles keep acting on the unit as before.
class EnemyBrain {
public:
    explicit EnemyBrain(CombatUnit& enemy)
        : unit(enemy)
    {
    }

    // The statistics roll when the enemy starts.
    void RollStats();
    // The frame step, in two parts around the unit's attack cooldown: the cast origin of the
    // facing, then the chase decision and the melee attack when the cooldown allows.
    void AimCastPoint();
    void Frame();
    // The physics step: distance to the player, chase, go home or stand.
    void PhysicsStep(float dt);
    // Contacts with the player's body.
    void ContactEnter(GameObject& other);
    void ContactStay(GameObject& other);
    void ContactExit(GameObject& other);
    // The distance to the player in the plane (|dx| + |dy|), kept in the unit; -1 without one.
    float MeasureToPlayer();

private:
    void MoveToward(Vector3 target, float maxStep);

    CombatUnit& unit;
};
