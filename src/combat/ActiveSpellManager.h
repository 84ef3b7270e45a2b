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

private:
    struct Statics {
        ActiveSpellManager* instance { nullptr };
        std::array<int, SkillCount> lvlSpell {};
        std::array<std::string, SkillCount> nameSkill { "Slash", "Explosion", "A Bundle of Pure Energy",
            "Stun", "Witchcraft Flow", "Poisonous Aura", "Sprint", "Temporary Protection", "Bleeding",
            "Healing Strike", "Directed Anger" };
        std::array<std::string, SkillCount> descrSkill {};
        std::array<float, SkillCount> startSpecialCD { 0.6f, 8, 8, 10, 10, 15, 12, 20, 13, 15, 20 };
        std::array<float, SkillCount> specialCD = startSpecialCD;
        std::array<float, SkillCount> startDamageSpell { 5, 18, 14, 2, 5, 5, 5, 5, 5, 15, 10 };
        float damageEnemy { 3 };
        int spellIdChar { 0 };
        std::array<int, SlotCount> skillId { 0, 1, 0, 0, 0 };
        std::array<int, SkillCount> skillOpen { 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
        std::array<int, SkillCount> needLvlForSpell { 0, 0, 5, 2, 7, 11, 4, 14, 17, 21, 27 };
        bool isInAction { false };
        float mainDamage { 0 };
        float mainDef { 0 };
        float mainAgility { 0 };
        float mainIntellect { 0 };
        float diffDef { 0 };
        std::string damageType {};
        float xDamageFromSpell { 1 };
        float xDamageTimer { 0 };
        float xDamageTimeActive { 4 };
    };
    static Statics statics;
    static const bool resetRegistered;

public:
    static inline ActiveSpellManager*& instance = statics.instance;
    std::array<float, SkillCount> specialTimer {};
    static inline std::array<int, SkillCount>& lvlSpell = statics.lvlSpell;
    static inline std::array<std::string, SkillCount>& nameSkill = statics.nameSkill;
    static inline std::array<std::string, SkillCount>& descrSkill = statics.descrSkill;
    static inline std::array<float, SkillCount>& specialCD = statics.specialCD;
    static inline std::array<float, SkillCount>& startSpecialCD = statics.startSpecialCD;
    std::array<float, SkillCount> damageSpell {};
    static inline std::array<float, SkillCount>& startDamageSpell = statics.startDamageSpell;
    static inline float& damageEnemy = statics.damageEnemy;
    CombatUnit* Character { nullptr };
    static inline int& spellIdChar = statics.spellIdChar;
    static inline std::array<int, SlotCount>& skillId = statics.skillId;
    static inline std::array<int, SkillCount>& skillOpen = statics.skillOpen;
    static inline std::array<int, SkillCount>& needLvlForSpell = statics.needLvlForSpell;
    // A cast has started and its effect is not applied yet; blocks new casts.
    static inline bool& isInAction = statics.isInAction;
    int shotPoint { 0 };
    static inline float& mainDamage = statics.mainDamage;
    static inline float& mainDef = statics.mainDef;
    static inline float& mainAgility = statics.mainAgility;
    static inline float& mainIntellect = statics.mainIntellect;
    float plusHealthEquip { 0 };
    float startPlusHealthEquip { 0 };
    int idButton { 0 };
    float sprintTimer { 0 };
    float defTimer { 0 };
    float newSpeed { 0 };
    float oldSpeed { 0 };
    float diffSpeed { 0 };
    static inline float& diffDef = statics.diffDef;
    static inline std::string& damageType = statics.damageType;
    static inline float& xDamageFromSpell = statics.xDamageFromSpell;
    static inline float& xDamageTimer = statics.xDamageTimer;
    static inline float& xDamageTimeActive = statics.xDamageTimeActive;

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
