#pragma once

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Prefabs.h"
#include "platform/Routine.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

class BoxCollider2D;
class CharacterRig;
class GameObject;
class Image;
class Text;
class Transform;
enum class RigState : int;

// The fighter's class; the player's follows the equipped weapon.
enum ClassChar : int32_t { Warrior = 0, Mage = 1, Archer = 2 };

// The combat unit shared by the player and every enemy: statistics, status effects, the
// incoming-damage rule, the player's out-of-combat healing, the floating health bar and death.
// An enemy's behaviour (its statistics roll, chase, attacks and contacts) is EnemyBrain's, on
// this unit's fields. It draws nothing itself: the character rig on the same object does.
class CombatUnit : public Component {
    struct Statics {
        CombatUnit* instance { nullptr };
        Vector3 deathCoord {};
        float notBattleTimer { 2 };
        int idSpellBoss { 0 };
        float valueBoss { 0 };
        bool afterResp { false };
    };
    static Statics statics;
    static const bool resetRegistered;

public:
    // The most recently created unit outside the hub.
    static inline CombatUnit*& instance = statics.instance;
    CharacterRig* AnimationManager { nullptr };
    bool isPlayer { false };
    // For an enemy: the player unit while the enemy may strike it.
    Ref<CombatUnit> Enemy;
    float Timer { 0 };
    float CD { 1 };
    float speed { 0 };
    bool needFindPlayer { false };
    Vector3 distance {};
    float distXY { 0 };
    Vector3 startPos {};
    Vector3 curPos {};
    float StartHealth { 30 };
    float curHealth { 30 };
    float hpPercent { 100 };
    // For the player: enemies inside the active facing box.
    std::vector<Ref<CombatUnit>> Enemies;
    BoxCollider2D* _bxcolliderRight { nullptr };
    BoxCollider2D* _bxcolliderLeft { nullptr };
    BoxCollider2D* _bxcolliderFront { nullptr };
    BoxCollider2D* _bxcolliderBack { nullptr };
    Transform* headPoint { nullptr };
    PrefabRef HPBar;
    GameObject* newHpBar { nullptr };
    GameObject* NormalBar { nullptr };
    Transform* _canvas { nullptr };
    Text* HPText { nullptr };
    // The health and the most health HPText shows, so that it is written only when they change.
    static constexpr std::pair<float, float> NoHealthShown { -1.f, -1.f };
    std::pair<float, float> shownHealth { NoHealthShown };
    // The player's cast origins by view index (front, back, left, right).
    std::array<Transform*, 4> spellPoint {};
    Transform* curSpellPoint { nullptr };
    std::vector<Transform*> hitPoint;
    float damage { 0 };
    bool inStun { false };
    float stunTimer { 0 };
    bool inBleed { false };
    float bleedTimer { 0 };
    float bleedSecTimer { 1 };
    float bleedDamage { 0 };
    PrefabRef Arrow;
    float maxDistance { 12 };
    bool isDeathInAction { false };
    float targetDistance { 0.5f };
    float healthTimer { 3 };
    float armor { 0 };
    float dodgeChance { 0 };
    bool isCombat { false };
    float timerCombat { 0 };
    static inline Vector3& deathCoord = statics.deathCoord;
    // Truce time left in seconds: enemies do not attack while it is above 0. Set to 2 whenever a
    // battle starts or the player respawns.
    static inline float& notBattleTimer = statics.notBattleTimer;
    // The stage boss, marked by the stage population on the unit placed in the goal room.
    bool isBoss { false };
    GameObject* bossIcon { nullptr };
    GameObject* mobIcon { nullptr };
    // Resistance kind (0 magic, 1 physical, 2 poison) and strength in percent of the boss.
    static inline int& idSpellBoss = statics.idSpellBoss;
    static inline float& valueBoss = statics.valueBoss;
    // An enemy released from a broken barrel: it is not on the stage's enemy list.
    bool isSpawn { false };
    // An enemy's cast origins: left, right, up, down.
    std::array<Transform*, 4> hitPointEnemy {};
    Transform* curHitPointEnemy { nullptr };
    int curIdEnemySpell { 0 };
    bool isRange { false };
    // The arena player has just respawned (full health on revival).
    static inline bool& afterResp = statics.afterResp;
    int idEffect { 0 };
    ClassChar curClass { Archer };
    Vector2 Direction {};

    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnDestroy() override;
    void OnTriggerEnter2D(Collider2D& other) override;
    // Whether a collider stands inside one of the player's active facing boxes.
    bool InFacingBox(const Collider2D& other) const;
    void OnTriggerStay2D(Collider2D& other) override;
    void OnTriggerExit2D(Collider2D& other) override;

    void TakeDamage(float value, int idSpell);
    // The enemy preview text of a stage level.
    static std::string GetDamage(int lvl);
    // The preview's maximum health, minimum health, maximum damage and minimum damage.
    static std::array<float, 4> PreviewNumbers(int lvl);
    // The health and damage factors of one multiplication at stage level L (EnemyLevels).
    static float HealthFactor(int L);
    static float DamageFactor(int L);
    // Armour's share of a hit removed for this unit, at the current stage level.
    float Reduced(float value) const;
    void StartStats();
    void UseSpellGeneral();
    void UseSpell(int id);
    // The stage's marks on a placed unit: the boss of the goal room, a barrel enemy that does
    // not count for the clear. An object without a combat unit is left as it is.
    static void MarkBoss(GameObject& unit);
    static void MarkSpawn(GameObject& unit);
    void UseSpellEnemy(int id);
    void PreDeath();
    void Death();
    void TuTDeath();
    Routine SetHealth();
    void SetDirection(Vector2 direction);
    // The view index of a facing: down 0, up 1, left 2, right 3; -1 for anything else.
    static int ViewIndex(Vector2 direction);
    static bool SameFacing(Vector2 a, Vector2 b) { return (a - b).sqrMagnitude() < 9.99999944e-11f; }
    static float DodgeFromAgility(float agility);

    void EquipArmor(const std::string& spritePath);
    void EquipHelmet(const std::string& spritePath);
    void EquipVest(const std::string& spritePath);
    void EquipBracers(const std::string& spritePath);
    void EquipLeggings(const std::string& spritePath);
    void EquipShield(const std::string& spritePath);
    void EquipMeleeWeapon1H(const std::string& spritePath);
    void EquipMeleeWeapon2H(const std::string& spritePath);
    void EquipBow(const std::string& spritePath);
    void EquipCrossbow(const std::string& spritePath);
    void EquipSecondaryFirearm(const std::string& spritePath);

    bool alive() const { return curHealth > 0; }

private:
    friend class EnemyBrain;

    bool InHub() const;
    CombatUnit* Player() const;
    void SetRigState(RigState s);
    void PlayHit();
    Vector3 HitPointPosition() const;
    void PlaceBar();
    void BarMode();
    void PlayerStep(float dt);
    bool EquipFrom(int family, const std::string& path, int slot);
};
