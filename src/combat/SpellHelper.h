#pragma once

#include "platform/Component.h"
#include "platform/Math.h"

#include <vector>

class CircleCollider2D;
class CombatUnit;

// A skill's scene object (areas, bolts, the poisonous aura, the stun burst, the healing
// strike) or an enemy's magic bolt. It finds its victims with its own trigger and deals damage
// through CombatUnit::TakeDamage with its skill id.
class SpellHelper : public Component {
public:
    static constexpr float DefaultLifeTime = 2;
    static constexpr float AuraSlow = 1.7f;
    static constexpr int HealingStrikeTargets = 4;

    bool isAction { false };
    float timeAlive { 0 };
    float timerSpell { 0 };
    std::vector<Ref<CombatUnit>> enemyInAOE;
    bool isProceeding { false };
    float damage { 0 };
    int id { 0 };
    CombatUnit* Character { nullptr };
    float timerDamageChar { 0 };
    int numDamageEnemy { 0 };
    CircleCollider2D* _coll { nullptr };
    float timeDisCollider { 0.2f };
    bool isEnemy { false };
    Vector3 direction {};

    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnTriggerEnter2D(Collider2D& other) override;
    void OnTriggerStay2D(Collider2D& other) override;
    void OnTriggerExit2D(Collider2D& other) override;
    void DestroySpell();

private:
    bool Listed(const CombatUnit* unit) const;
};
