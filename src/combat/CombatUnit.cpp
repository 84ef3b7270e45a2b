/*
 * Runs one fighter, hero or enemy, from its creation to its death. Awake() hooks the character
 * rig's callbacks, Start() rolls an enemy's numbers and builds the floating bar, and Update()
 * works through timers, bleeding and the rig's state before PlayerStep() or EnemyBrain takes its
 * turn. Hits and bleed ticks both go through TakeDamage(), which lowers curHealth; Update() finds
 * it at zero and sets the Death state, and the rig's callbacks then lead to PreDeath() and
 * Death(). The truce timer, the boss resistance and the respawn flag are static, so one value
 * serves every unit.
 */
#include "combat/CombatUnit.h"

#include "combat/ActiveSpellManager.h"
#include "combat/BattleStage.h"
#include "combat/CombatEvents.h"
#include "combat/EnemyBrain.h"
#include "combat/EnemyLevels.h"
#include "combat/SkillTable.h"
#include "core/Events.h"
#include "core/GameGPS.h"
#include "core/GameState.h"
#include "core/Hits.h"
#include "core/Scenes.h"
#include "core/SoundManager.h"
#include "core/Tutorial.h"
#include "core/VT.h"

#include "platform/CharacterRig.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Physics2D.h"
#include "platform/ProcessState.h"
#include "platform/Random.h"
#include "platform/Rendering.h"
#include "platform/SceneManager.h"
#include "platform/Time.h"
#include "platform/UI.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

CombatUnit::Statics CombatUnit::statics;
// The reset assigns into the existing object, so the header's references (instance, notBattleTimer
// and the rest) stay bound to it and read the starting values again, such as a truce of 2 seconds.
const bool CombatUnit::resetRegistered = ProcessState::Register("CombatUnit", [] { statics = {}; });

namespace {
constexpr Color Red { 1, 0, 0, 1 };
// What the hero loses is red; what an enemy loses is a pale gold, so a glance tells the two apart.
constexpr Color DamageDealt { 1, 0.93f, 0.6f, 1 };
constexpr Color Green { 0, 1, 0, 1 };
constexpr Color White { 1, 1, 1, 1 };

constexpr Vector2 Left { -1, 0 };
constexpr Vector2 Right { 1, 0 };
constexpr Vector2 Up { 0, 1 };
constexpr Vector2 Down { 0, -1 };

// The custom number format "#": a whole number, nothing at all for zero.
std::string Whole(float v)
{
    // 99.6 gives "100", while 0.4 rounds to 0 and so gives the empty string as well.
    const float r = std::round(v);
    return r == 0 ? std::string() : fmt::format("{:.0f}", r);
}

// Contacts are told apart by the tag of the collider's own object: the player's facing boxes
// are untagged children, so only its body counts as "Player" for an enemy.
CombatUnit* UnitOf(Collider2D& other)
{
    return other.gameObject()->GetComponentInParent<CombatUnit>();
}

GameObject* OwnerOf(Collider2D& other)
{
    return other.gameObject();
}
}

// Asked first by the frame, physics and contact callbacks, so a unit shown in the hub gets no rig
// hooks, no bar and no combat step.
bool CombatUnit::InHub() const
{
    return SceneManager::ActiveSceneName() == Scenes::Hub;
}

// The stage's own record of the player comes first; the tag search serves when there is no stage
// or it has no player unit. The result may be null, so callers check it.
CombatUnit* CombatUnit::Player() const
{
    if (BattleStage* stage = BattleStage::current)
        if (CombatUnit* player = stage->PlayerUnit())
            return player;
    GameObject* p = GameObject::FindWithTag("Player");
    return p ? p->GetComponent<CombatUnit>() : nullptr;
}

void CombatUnit::SetRigState(RigState s)
{
    if (AnimationManager)
        AnimationManager->SetState(s);
}

void CombatUnit::PlayHit()
{
    if (AnimationManager)
        AnimationManager->Play(CharacterRig::Hit);
}

// Picks one of the hit points at random, so the figures of quick hits do not all rise from one
// spot. The upper bound of the integer range is excluded: three points give index 0, 1 or 2.
Vector3 CombatUnit::HitPointPosition() const
{
    if (hitPoint.empty())
        return transform().position();
    return hitPoint[static_cast<size_t>(Random::Range(0, static_cast<int>(hitPoint.size())))]->position();
}

void CombatUnit::Awake()
{
    if (InHub())
        return;
    instance = this;
    // Read from the tag once and kept. Death() takes the tag off the hero's body later, and the
    // body must still be handled as the player's after that.
    isPlayer = gameObject()->CompareTag("Player");
    AnimationManager = GetComponent<CharacterRig>();
    if (!AnimationManager)
        Log::Warn("CombatUnit: '{}' has no character rig; it fights without animations", gameObject()->name);
    else {
        // The rig decides the moment of each step: a skill takes effect on the clip's hit frame,
        // and the two death callbacks follow the death clip, not the hit that emptied the health.
        AnimationManager->onHitFrame = [this] { UseSpellGeneral(); };
        AnimationManager->onPreDeath = [this] { PreDeath(); };
        AnimationManager->onDeath = [this] { Death(); };
    }
    // The player's StartHealth is not rolled here as an enemy's is, so a routine waits for it and
    // fills curHealth afterwards.
    if (isPlayer)
        StartRoutine(SetHealth());
}

void CombatUnit::Start()
{
    if (InHub())
        return;
    // The roll reads isBoss and also fills curHealth, so the boss mark has to be on the unit
    // before this point.
    if (!isPlayer)
        StartStats();
    if (GameObject* canvas = GameObject::Find("CanvasHits"))
        _canvas = &canvas->transform();
    // Without a bar prefab the bar pointers stay null, and PlaceBar(), BarMode() and FixedUpdate()
    // each check for that.
    if (!HPBar.empty()) {
        newHpBar = HPBar.Instantiate({}, 0, _canvas ? _canvas->gameObject() : nullptr);
        if (newHpBar) {
            // Placed at once, so that the bar does not wait for the first Update() to reach the
            // unit's head.
            PlaceBar();
            bossIcon = newHpBar->FindChild("BossIcon");
            if (bossIcon)
                bossIcon->SetActive(isBoss);
            mobIcon = newHpBar->FindChild("IconMob");
            if (mobIcon)
                mobIcon->SetActive(false);
            if (GameObject* t = newHpBar->FindChild("HPText"))
                HPText = t->GetComponent<Text>();
            NormalBar = newHpBar->FindChild("NormalBar");
        }
    }
    if (isPlayer) {
        auto box = [this](const char* n) {
            GameObject* o = gameObject()->FindChild(n);
            return o ? o->GetComponent<BoxCollider2D>() : nullptr;
        };
        _bxcolliderRight = box("Right");
        _bxcolliderBack = box("Back");
        _bxcolliderFront = box("Front");
        _bxcolliderLeft = box("Left");
        // Index 3 is the right-hand view, in the order of ViewIndex(). SetDirection() replaces it
        // as the player turns.
        curSpellPoint = spellPoint[3];
    }
    // For an enemy this is home: EnemyBrain walks it back here when it is not chasing the player.
    startPos = transform().position();
    if (!isPlayer) {
        // Only enemies that are not barrel spawns announce themselves, which keeps spawns off the
        // stage's list.
        if (!isSpawn && BattleStage::current)
            BattleStage::current->EnemyAppeared(*this);
        speed = Random::Range(1.5f, 1.97f);
    }
    if (AnimationManager && AnimationManager->HasStateHandler("Death")) {
        // The listener holds the rig's pointer and not the unit's, since the expression belongs to
        // the rig alone.
        CharacterRig* rig = AnimationManager;
        rig->AddStateExitListener("Death", [rig] { rig->SetExpression("Default"); });
    }
    if (!isPlayer && !Tutorial::isOverTutBattle)
        Invoke([this] { TuTDeath(); }, 0.3f);
}

// Other objects keep plain pointers to this unit, so each of them is cleared here: the static
// instance, the stage's record and the spell manager's Character. A pointer that already names
// another unit is left alone.
void CombatUnit::OnDestroy()
{
    if (instance == this)
        instance = nullptr;
    if (BattleStage::current)
        BattleStage::current->UnitGone(*this);
    if (ActiveSpellManager::instance && ActiveSpellManager::instance->Character == this)
        ActiveSpellManager::instance->Character = nullptr;
    // The physics layer reports the leave of a destroyed enemy while its colliders still look
    // alive, so the contact is dropped here as well.
    if (!isPlayer)
        for (GameObject* o : GameObject::FindGameObjectsWithTag("Player"))
            if (auto* p = o->GetComponent<CombatUnit>())
                p->Enemies.erase(std::remove_if(p->Enemies.begin(), p->Enemies.end(),
                                     [this](const Ref<CombatUnit>& e) { return !e || e == this; }),
                    p->Enemies.end());
    // The bar hangs under the hit canvas and not under the unit, so it does not go away with the
    // unit. Death() sets the pointer to null after destroying an enemy's bar, which keeps this
    // from doing it twice.
    if (newHpBar && !newHpBar->destroyed())
        Destroy(newHpBar);
    newHpBar = nullptr;
}

// The level is used twice: first to find the band it falls in, then to read that band's growth at
// this very level.
float CombatUnit::HealthFactor(int L)
{
    return EnemyLevels::Main().At(L).healthGrowth.At(L);
}

float CombatUnit::DamageFactor(int L)
{
    return EnemyLevels::Main().At(L).damageGrowth.At(L);
}

void CombatUnit::StartStats()
{
    EnemyBrain(*this).RollStats();
}

std::array<float, 4> CombatUnit::PreviewNumbers(int lvl)
{
    return EnemyLevels::Main().Preview(lvl);
}

std::string CombatUnit::GetDamage(int lvl)
{
    const auto v = PreviewNumbers(lvl);
    // The preview array runs maximum health, minimum health, maximum damage, minimum damage, so
    // the indices go backwards to print each range from low to high.
    return "Level: " + std::to_string(lvl) + "\nEnemies Damage: <color=#FF4E4E>"
        + VT::StringTransformation(v[3]) + "-" + VT::StringTransformation(v[2])
        + "</color>\nEnemy health: <color=#FF4E4E>" + VT::StringTransformation(v[1]) + "-"
        + VT::StringTransformation(v[0]) + "</color>";
}

// Armour removes the share k% * armor / (armor + 50 * stage level), which nears k% but does not
// reach it on levels above 0. With 100 armour on level 2 the fraction is 100 / 200, so a hit of
// 100 leaves 56 at k = 88 and 52 for an archer player at 96. The same armour is worth less on a
// higher level.
float CombatUnit::Reduced(float value) const
{
    const float k = isPlayer && curClass == Archer ? 96.f : 88.f;
    const int levelArmor = 50 * GameState::lvlGeneral;
    const float denominator = armor + static_cast<float>(levelArmor);
    // No armour removes nothing; a zero denominator would otherwise give NaN on stage level 0.
    if (armor == 0 || denominator == 0)
        return value;
    return value - value * (k / 100.f) * armor / denominator;
}

void CombatUnit::TakeDamage(float value, int idSpell)
{
    // Worked out up front for both branches; the player's branch may still set it aside for the
    // raw value.
    float reduced = Reduced(value);
    if (isPlayer) {
        // A unit already at zero takes no more hits, so no figures or UnitHit events come from a
        // body.
        if (curHealth <= 0)
            return;
        // The roll runs from 1 to 100 and the comparison is strict: a dodgeChance of 10 dodges on
        // 1 to 9.
        const int roll = Random::Range(1, 101);
        if (dodgeChance > static_cast<float>(roll)) {
            Hits::AddHit(HitPointPosition(), "Miss", Red, 1.5f, "");
            Events::Publish(UnitHit { *this, 0, true });
        } else {
            // Skill 5 ignores the player's armour; the other skills strike with the reduced
            // amount.
            const float lost = idSpell == 5 ? value : reduced;
            curHealth -= lost;
            Hits::AddHit(HitPointPosition(), "-" + VT::StringTransformation(lost), Red, 1.5f, "");
            PlayHit();
            Events::Publish(UnitHit { *this, lost, false });
        }
        // Set after a dodge as well as after a hit: being attacked is enough to hold back healing
        // for 3 seconds.
        timerCombat = 3;
        return;
    }
    if (curHealth <= 0)
        return;
    // A boss resists the skills of its kind (the skill table's kinds: magic, physical, poison);
    // the bleed ticks as skill 8.
    if (isBoss) {
        // A negative kind means no resistance applies. If the kind matches and valueBoss is 30, a
        // reduced hit of 200 comes down to 140. This comes on top of armour, not instead of it.
        const int kind = SkillTable::Main().ResistanceOf(idSpell);
        if (kind >= 0 && kind == idSpellBoss)
            reduced *= 1 - valueBoss / 100.f;
    }
    curHealth -= reduced;
    Hits::AddHit(transform().position(), "-" + VT::StringTransformation(reduced), DamageDealt, 1.5f, "");
    // Striking an enemy ends the truce for all enemies at once, because the timer is shared.
    notBattleTimer = 0;
    PlayHit();
    Events::Publish(UnitHit { *this, reduced, false });
}

// Ten agility give one point up to 100, then forty are needed for each point, and the result stops
// at 27. So 100 gives 10, 500 gives 20 and 780 reaches the cap. The two parts meet at 100 without
// a jump.
float CombatUnit::DodgeFromAgility(float a)
{
    const float d = a <= 100 ? a / 10.f : 10.f + (a - 100.f) / 40.f;
    return std::min(d, 27.f);
}

void CombatUnit::PlaceBar()
{
    if (!newHpBar || !headPoint)
        return;
    Camera* camera = Camera::main();
    if (!camera)
        return;
    // The bar lives in screen space, so the head's world position is projected again in every
    // frame in which the unit is alive.
    Vector3 screen = camera->WorldToScreenPoint(headPoint->position());
    newHpBar->transform().SetPosition(Vector3 { screen.x, screen.y, 0 });
    if (auto* rect = newHpBar->GetComponent<RectTransform>()) {
        // With both anchors in the corner, anchoredPosition counts from the canvas corner, which
        // is what the converted screen point needs.
        rect->anchorMin = rect->anchorMax = { 0, 0 };
        Canvas* canvas = rect->GetCanvas();
        rect->anchoredPosition
            = canvas ? canvas->ScreenToCanvas({ screen.x, screen.y }) : Vector2 { screen.x, screen.y };
    }
}

// Switches the bar between two looks. On the map the bar is hidden and a label or an icon marks
// the unit; in battle the bar and the health figures are shown.
void CombatUnit::BarMode()
{
    if (!newHpBar)
        return;
    Image* bar = newHpBar->GetComponent<Image>();
    if (BattleStage::current && BattleStage::current->MapView()) {
        if (bar)
            bar->color = { 1, 1, 1, 0 };
        if (NormalBar)
            NormalBar->SetActive(false);
        if (isPlayer) {
            if (HPText)
                HPText->text = "Player";
            if (mobIcon)
                mobIcon->SetActive(false);
        } else {
            if (HPText)
                HPText->text.clear();
            if (mobIcon)
                mobIcon->SetActive(!isBoss);
        }
        // No living unit has the pair -1 / -1, so the figures are written again on the first
        // battle frame after the map closes, even if the health has not changed.
        shownHealth = NoHealthShown; // the map's texts replaced the figures
    } else {
        if (NormalBar)
            NormalBar->SetActive(true);
        if (bar)
            bar->color = White;
        if (mobIcon)
            mobIcon->SetActive(false);
        // Written only when the figures change: formatting two numbers for every unit in
        // every frame was a tenth of a crowded battle's frame.
        if (curHealth > 0 && HPText
            && (curHealth != shownHealth.first || StartHealth != shownHealth.second)) {
            HPText->text = VT::StringTransformation(curHealth) + "/" + VT::StringTransformation(StartHealth);
            shownHealth = { curHealth, StartHealth };
        }
    }
    if (bossIcon)
        bossIcon->SetActive(isBoss);
}

// The order matters: timers settle inStun and inBleed first, the rig's state follows from them,
// and the attack timer runs down before EnemyBrain::Frame() so that an enemy can strike in the
// very frame its wait ends.
void CombatUnit::Update()
{
    if (InHub())
        return;
    const float dt = Time::deltaTime();
    if (curHealth > 0) {
        PlaceBar();
        hpPercent = curHealth / StartHealth * 100.f;
    }
    // Less than one point of health counts as dead; 0.6 becomes 0 here and the Death state is set
    // further down in the same frame.
    if (curHealth < 1)
        curHealth = 0;
    BarMode();
    if (stunTimer > 0) {
        inStun = true;
        stunTimer -= dt;
    } else {
        inStun = false;
    }
    if (bleedTimer > 0) {
        inBleed = true;
        bleedTimer -= dt;
    } else {
        inBleed = false;
    }
    // Healing and the arena's carried-over health may overshoot the maximum; this brings them
    // back.
    if (curHealth > StartHealth)
        curHealth = StartHealth;
    // A stunned unit is held in Idle, but death goes before stun.
    if (curHealth <= 0)
        SetRigState(RigState::Death);
    else if (inStun)
        SetRigState(RigState::Idle);
    if (curHealth > 0 && inBleed) {
        // bleedSecTimer starts at 1, so a unit's first bleed ticks at once and then about once a
        // second. A tick goes through TakeDamage(), so armour, dodge and boss resistance count for
        // it too.
        if (bleedSecTimer >= 1) {
            TakeDamage(bleedDamage, 8);
            bleedSecTimer = 0;
        }
        bleedSecTimer += dt;
    }
    if (isPlayer)
        PlayerStep(dt);
    else
        EnemyBrain(*this).AimCastPoint();
    if (Timer >= 0) {
        Timer -= dt;
        if (Timer < 0)
            Timer = 0;
    }
    if (!isPlayer)
        EnemyBrain(*this).Frame();
}

// Copies the spell manager's agility and defence into this unit in every frame, so changed
// equipment or effects count from the next hit on.
void CombatUnit::PlayerStep(float dt)
{
    dodgeChance = DodgeFromAgility(ActiveSpellManager::mainAgility);
    armor = (ActiveSpellManager::mainDef + ActiveSpellManager::diffDef) * (curClass == Warrior ? 0.8f : 0.9f);
    if (notBattleTimer > 0)
        notBattleTimer -= dt;
    if (timerCombat > 0) {
        isCombat = true;
        timerCombat -= dt;
    } else {
        isCombat = false;
    }
    if (!GameState::arena) {
        // healthTimer runs only out of combat and below full health. Combat pauses it and does not
        // restart it: with 1 second left when a fight begins, 1 second is left when isCombat ends.
        if (healthTimer <= 0 && curHealth != StartHealth) {
            // With 1000 StartHealth a warrior gets 50 a step and the other classes 80. In the
            // arena there is no such healing.
            const float added = StartHealth * (curClass == Warrior ? 0.05f : 0.08f);
            curHealth += added;
            Vector3 at = hitPoint.empty() ? transform().position() : hitPoint[0]->position();
            Hits::AddHit(at, "+" + VT::StringTransformation(added), Green, 1, "");
            healthTimer = 3;
        }
        if (!isCombat && curHealth < StartHealth)
            healthTimer -= dt;
    }
    // While standing without a direction the box used last stays on, so the list of enemies in
    // reach is not lost.
    if (Direction.sqrMagnitude() != 0) {
        BoxCollider2D* wanted = nullptr;
        if (SameFacing(Direction, Left))
            wanted = _bxcolliderLeft;
        else if (SameFacing(Direction, Right))
            wanted = _bxcolliderRight;
        else if (SameFacing(Direction, Up))
            wanted = _bxcolliderBack;
        else if (SameFacing(Direction, Down))
            wanted = _bxcolliderFront;
        for (BoxCollider2D* b : { _bxcolliderLeft, _bxcolliderRight, _bxcolliderBack, _bxcolliderFront })
            if (b && b->enabled() != (b == wanted))
                b->SetEnabled(b == wanted);
    }
}

void CombatUnit::FixedUpdate()
{
    if (InHub())
        return;
    Image* bar = newHpBar ? newHpBar->GetComponent<Image>() : nullptr;
    // BarMode() leaves the figures alone once the health is gone, so the empty bar and the "0/..."
    // text are written here.
    if (curHealth <= 0) {
        if (bar)
            bar->fillAmount = 0;
        if (HPText)
            HPText->text = "0/" + Whole(StartHealth);
    }
    hpPercent = curHealth / StartHealth * 100.f;
    if (bar)
        bar->fillAmount = Mathf::Clamp01(hpPercent / 100.f);
    if (isPlayer)
        return;
    EnemyBrain(*this).PhysicsStep(Time::fixedDeltaTime());
}

// For the player an enter is handled as a stay; the check against the list there keeps an enemy
// from being entered twice.
void CombatUnit::OnTriggerEnter2D(Collider2D& other)
{
    if (InHub())
        return;
    GameObject* o = OwnerOf(other);
    if (!o)
        return;
    if (isPlayer)
        OnTriggerStay2D(other);
    else
        EnemyBrain(*this).ContactEnter(*o);
}

bool CombatUnit::InFacingBox(const Collider2D& other) const
{
    for (BoxCollider2D* b : { _bxcolliderLeft, _bxcolliderRight, _bxcolliderBack, _bxcolliderFront })
        if (b && b->isActiveAndEnabled() && b->Overlaps(other))
            return true;
    return false;
}

// Stay is needed besides enter: when the hero turns, another facing box comes into use, and an
// enemy already touching the body must be listed without a new enter.
void CombatUnit::OnTriggerStay2D(Collider2D& other)
{
    if (InHub())
        return;
    GameObject* o = OwnerOf(other);
    if (!o)
        return;
    if (isPlayer) {
        // The player's own body touches enemies too: only what stands inside the facing box in
        // use counts as a contact.
        if (!o->CompareTag("Enemy"))
            return;
        CombatUnit* unit = UnitOf(other);
        if (!unit)
            return;
        const bool inBox = InFacingBox(other);
        const bool listed = std::any_of(
            Enemies.begin(), Enemies.end(), [unit](const Ref<CombatUnit>& e) { return e == unit; });
        if (inBox && !listed)
            Enemies.push_back(unit);
        return;
    }
    EnemyBrain(*this).ContactStay(*o);
}

void CombatUnit::OnTriggerExit2D(Collider2D& other)
{
    if (InHub())
        return;
    GameObject* o = OwnerOf(other);
    if (!o)
        return;
    if (isPlayer) {
        if (!o->CompareTag("Enemy"))
            return;
        CombatUnit* unit = UnitOf(other);
        // An exit may come from just one of the player's colliders. The enemy stays listed as long
        // as its living, active collider still overlaps a facing box in use.
        const bool stillIn
            = !other.destroyed() && !o->destroyed() && other.isActiveAndEnabled() && InFacingBox(other);
        // The same pass also drops references to units that no longer exist.
        if (!stillIn)
            Enemies.erase(std::remove_if(Enemies.begin(), Enemies.end(),
                              [unit](const Ref<CombatUnit>& e) { return !e || e == unit; }),
                Enemies.end());
        return;
    }
    EnemyBrain(*this).ContactExit(*o);
}

// Runs on the clip's hit frame, so a stun that sets in during the swing cancels the skill. The
// skill's number is read now and not when the swing began.
void CombatUnit::UseSpellGeneral()
{
    if (inStun)
        return;
    if (isPlayer)
        UseSpell(ActiveSpellManager::spellIdChar);
    else
        UseSpellEnemy(curIdEnemySpell);
}

// Must run before the unit's Start(), which rolls the statistics and applies the boss factors
// there.
void CombatUnit::MarkBoss(GameObject& unit)
{
    if (auto* combat = unit.GetComponent<CombatUnit>())
        combat->isBoss = true;
}

void CombatUnit::MarkSpawn(GameObject& unit)
{
    if (auto* combat = unit.GetComponent<CombatUnit>())
        combat->isSpawn = true;
}

void CombatUnit::UseSpell(int id)
{
    if (ActiveSpellManager::instance)
        ActiveSpellManager::instance->UseSpell(id);
}

void CombatUnit::UseSpellEnemy(int id)
{
    if (ActiveSpellManager::instance)
        ActiveSpellManager::instance->UseSpellEnemy(id, this);
}

void CombatUnit::PreDeath()
{
    // The guard lets UnitDying go out once for each unit, even if the clip reports its moment
    // again.
    if (isDeathInAction)
        return;
    isDeathInAction = true;
    Events::Publish(UnitDying { *this });
}

void CombatUnit::Death()
{
    if (isPlayer) {
        // Kept in the shared statics, so the place outlives this unit.
        deathCoord = transform().position();
        // The body stays on the stage; untagged, it is no longer taken for the player that a
        // respawn creates, nor attacked.
        gameObject()->tag = "Untagged";
        if (BattleStage::current)
            BattleStage::current->PlayerDied();
        return;
    }
    // The stage and the listeners are told while the unit is still whole; the bar and the object
    // are destroyed last.
    if (BattleStage::current)
        BattleStage::current->EnemyDied(*this, transform().position());
    Events::Publish(EnemyDied { *this, transform().position() });
    if (newHpBar)
        Destroy(newHpBar);
    newHpBar = nullptr;
    Destroy(gameObject());
}

// Calls Death() directly, so the stage hears of it but no UnitDying is published. distXY is the
// sum of both axis distances: 6 across and 7 up make 13, which is near enough. A negative measure
// means there is no player, and the enemy stays.
void CombatUnit::TuTDeath()
{
    // Enemies placed near the tutorial battle's start are taken away at once.
    if (EnemyBrain(*this).MeasureToPlayer() < 0)
        return;
    if (distXY < 14) {
        Log::Info("Death {}", distXY);
        Death();
    }
}

Routine CombatUnit::SetHealth()
{
    // StartHealth begins at 30, so anything up to 100 is taken as not set yet and the routine
    // looks again in the next frame.
    while (StartHealth <= 100)
        co_await NextFrame {};
    if (!GameState::arena) {
        curHealth = StartHealth;
    } else if (afterResp) {
        curHealth = StartHealth;
        // The flag is used up here, so that only one arena start after a respawn gets full health
        // through it.
        afterResp = false;
    } else {
        const float stored = GameGPS::GetFloat("curHealthArena");
        // Arena health carries over with a third added: 120 stored and a StartHealth of 300 give
        // 219. A stored 0 means full health, and Update() cuts off any excess.
        curHealth = stored == 0 ? StartHealth : stored + StartHealth * 0.33f;
    }
}

int CombatUnit::ViewIndex(Vector2 d)
{
    if (SameFacing(d, Down))
        return 0;
    if (SameFacing(d, Up))
        return 1;
    if (SameFacing(d, Left))
        return 2;
    if (SameFacing(d, Right))
        return 3;
    return -1;
}

// Only the four straight facings and zero are accepted. A diagonal is logged and the old facing
// stays, because the index must fit spellPoint and the rig's views.
void CombatUnit::SetDirection(Vector2 direction)
{
    if (SameFacing(direction, Direction))
        return;
    if (direction.sqrMagnitude() == 0) {
        Direction = direction;
        if (AnimationManager)
            AnimationManager->ShowAllViews();
        return;
    }
    const int index = ViewIndex(direction);
    if (index < 0) {
        Log::Warn("CombatUnit: facing ({}, {}) is not supported", direction.x, direction.y);
        return;
    }
    Direction = direction;
    if (isPlayer)
        curSpellPoint = spellPoint[static_cast<size_t>(index)];
    if (AnimationManager)
        AnimationManager->ShowView(index);
}

// Puts a sprite on the rig only if the path matches exactly one entry; with none or several the
// slot keeps what it has and false comes back. The weapon methods set weaponType only after true,
// which also proves that the rig exists.
bool CombatUnit::EquipFrom(int family, const std::string& path, int slot)
{
    if (!AnimationManager) {
        Log::Warn("CombatUnit: '{}' has no rig to put \"{}\" on", gameObject()->name, path);
        return false;
    }
    auto found = AnimationManager->FindSprites(static_cast<CharacterRig::Family>(family), path);
    if (found.size() != 1) {
        Log::Error("CombatUnit: {} sprite entries match \"{}\" (slot {}); exactly one is needed",
            found.size(), path, slot);
        return false;
    }
    AnimationManager->Equip(slot, found[0]);
    return true;
}

namespace {
// Pieces of armour are looked up under the whole suit's name: "A.Helmet.B" becomes "A.Armor.B",
// and the slot passed to EquipFrom() decides which part is worn. A path without the part's name is
// used unchanged.
std::string AsArmorPath(std::string path, const char* part)
{
    const std::string from = part;
    auto at = path.find(from);
    if (at != std::string::npos)
        path.replace(at, from.size(), ".Armor.");
    return path;
}
}

void CombatUnit::EquipArmor(const std::string& p)
{
    EquipFrom(CharacterRig::ArmorFamily, p, CharacterRig::ArmorSlot);
}
void CombatUnit::EquipHelmet(const std::string& p)
{
    EquipFrom(CharacterRig::ArmorFamily, AsArmorPath(p, ".Helmet."), CharacterRig::HelmetSlot);
}
void CombatUnit::EquipVest(const std::string& p)
{
    EquipFrom(CharacterRig::ArmorFamily, AsArmorPath(p, ".Vest."), CharacterRig::VestSlot);
}
void CombatUnit::EquipBracers(const std::string& p)
{
    EquipFrom(CharacterRig::ArmorFamily, AsArmorPath(p, ".Bracers."), CharacterRig::BracersSlot);
}
void CombatUnit::EquipLeggings(const std::string& p)
{
    EquipFrom(CharacterRig::ArmorFamily, AsArmorPath(p, ".Leggings."), CharacterRig::LeggingsSlot);
}
void CombatUnit::EquipShield(const std::string& p)
{
    EquipFrom(CharacterRig::ShieldFamily, p, CharacterRig::ShieldSlot);
}
void CombatUnit::EquipMeleeWeapon1H(const std::string& p)
{
    if (EquipFrom(CharacterRig::Melee1HFamily, p, CharacterRig::MeleeWeapon1HSlot))
        AnimationManager->weaponType = CharacterRig::WeaponType::Melee1H;
}
void CombatUnit::EquipMeleeWeapon2H(const std::string& p)
{
    if (EquipFrom(CharacterRig::Melee2HFamily, p, CharacterRig::MeleeWeapon2HSlot))
        AnimationManager->weaponType = CharacterRig::WeaponType::Melee2H;
}
void CombatUnit::EquipBow(const std::string& p)
{
    if (EquipFrom(CharacterRig::BowFamily, p, CharacterRig::BowSlot))
        AnimationManager->weaponType = CharacterRig::WeaponType::Bow;
}
void CombatUnit::EquipCrossbow(const std::string& p)
{
    if (EquipFrom(CharacterRig::CrossbowFamily, p, CharacterRig::CrossbowSlot))
        AnimationManager->weaponType = CharacterRig::WeaponType::Crossbow;
}
void CombatUnit::EquipSecondaryFirearm(const std::string& p)
{
    if (EquipFrom(CharacterRig::FirearmFamily, p, CharacterRig::FirearmSlot))
        AnimationManager->weaponType = CharacterRig::WeaponType::Firearm;
}
