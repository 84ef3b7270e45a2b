#pragma once

#include "platform/Component.h"
#include "platform/Prefabs.h"

#include <array>
#include <string>
#include <vector>

class CombatUnit;

// The player's basic attack and ten special skills: names, descriptions, cooldowns and powers,
// the unlock schedule, the five attack buttons' skills, the summed equipment statistics, the
// cast started by a button and its effect at the hit frame, the timed buffs, and the two
// operations through which enemy units attack. The tables are static so that the hub's skill
// screen, the character sheet and the attack bar read the same values.
class ActiveSpellManager : public Component {
public:
    static constexpr int SkillCount = 11;
    static constexpr int SlotCount = 5;

    // Effect templates: [0] explosion, [1] energy bundle, [2] witchcraft flow, [3] stun burst,
    // [4] poisonous aura, [5] healing strike.
    std::vector<PrefabRef> Spell;
    // Enemy projectile templates by the enemy's idEffect.
    std::vector<PrefabRef> SpellEnemy;
    static ActiveSpellManager* instance;
    std::array<float, SkillCount> specialTimer {};
    static std::array<int, SkillCount> lvlSpell;
    static std::array<std::string, SkillCount> nameSkill;
    static std::array<std::string, SkillCount> descrSkill;
    static std::array<float, SkillCount> specialCD;
    static std::array<float, SkillCount> startSpecialCD;
    std::array<float, SkillCount> damageSpell {};
    static std::array<float, SkillCount> startDamageSpell;
    static float damageEnemy;
    CombatUnit* Character { nullptr };
    static int spellIdChar;
    static std::array<int, SlotCount> skillId;
    static std::array<int, SkillCount> skillOpen;
    static std::array<int, SkillCount> needLvlForSpell;
    // A cast has started and its effect is not applied yet; blocks new casts.
    static bool isInAction;
    int shotPoint { 0 };
    static float mainDamage;
    static float mainDef;
    static float mainAgility;
    static float mainIntellect;
    float plusHealthEquip { 0 };
    float startPlusHealthEquip { 0 };
    int idButton { 0 };
    float sprintTimer { 0 };
    float defTimer { 0 };
    float newSpeed { 0 };
    float oldSpeed { 0 };
    float diffSpeed { 0 };
    static float diffDef;
    static std::string damageType;
    static float xDamageFromSpell;
    static float xDamageTimer;
    static float xDamageTimeActive;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void StartAnim(int id);
    void UseSpell(int id);
    void DefaultAttackEnemy(CombatUnit* curEnemy, int id);
    void UseSpellEnemy(int id, CombatUnit* curEnemy);
    static void SetLoadStats(float damage, float def, float agility, float intellect);
    void GetInfoSkill();
    static void OpenSpell();
    // The end-of-frame step: powers, cooldowns and the player's maximum health.
    void EndOfFrameStep();
    // The power column of the skill table for the current statistics.
    static std::array<float, SkillCount> Powers();

private:
    CombatUnit* Player();
    GameObject* MakeSpell(int index, Vector3 at);
    void ShootArrow(Vector3 at, bool isSpell, int id);
    uint64_t endOfFrameHook { 0 };
};
