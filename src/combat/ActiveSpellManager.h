#pragma once

#include "combat/SkillTable.h"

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
// screen, the character sheet and the attack bar read the same values; they start from the
// designer's skill table (data/skills.json, SkillTable), and what each skill does at its hit
// frame is SkillEffectTable's.
class ActiveSpellManager : public Component {
public:
    static constexpr int SkillCount = SkillTable::SkillCount;
    static constexpr int SlotCount = SkillTable::SlotCount;

    // Effect templates: [0] explosion, [1] energy bundle, [2] witchcraft flow, [3] stun burst,
    // [4] poisonous aura, [5] healing strike.
    std::vector<PrefabRef> Spell;
    // Enemy projectile templates by the enemy's idEffect.
    std::vector<PrefabRef> SpellEnemy;

private:
    struct Statics {
        ActiveSpellManager* instance { nullptr };
        std::array<int, SkillCount> lvlSpell {};
        std::array<std::string, SkillCount> nameSkill = SkillTable::Main().Names();
        std::array<std::string, SkillCount> descrSkill {};
        std::array<float, SkillCount> startSpecialCD = SkillTable::Main().Cooldowns();
        std::array<float, SkillCount> specialCD = startSpecialCD;
        std::array<float, SkillCount> startDamageSpell = SkillTable::Main().BasePowers();
        float damageEnemy { 3 };
        int spellIdChar { 0 };
        std::array<int, SlotCount> skillId = SkillTable::Main().buttons;
        std::array<int, SkillCount> skillOpen = SkillTable::Main().OpenFromStart();
        std::array<int, SkillCount> needLvlForSpell = SkillTable::Main().NeedLevels();
        bool isInAction { false };
        float mainDamage { 0 };
        float mainDef { 0 };
        float mainAgility { 0 };
        float mainIntellect { 0 };
        float diffDef { 0 };
        std::string damageType {};
        float xDamageFromSpell { 1 };
        float xDamageTimer { 0 };
        float xDamageTimeActive = SkillTable::Main().angerSeconds;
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

    // For the skill effects: a copy of effect template `index` at a place (nullptr, and a log
    // line, when the scene gave none), and the player's arrow from a place in the direction of
    // the latest cast, carrying skill `id` when isSpell.
    GameObject* MakeSpell(int index, Vector3 at);
    void ShootArrow(Vector3 at, bool isSpell, int id);

private:
    CombatUnit* Player();
    uint64_t endOfFrameHook { 0 };
};
