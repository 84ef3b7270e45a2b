/*
 * Carries a cast from button press to effect. StartAnim checks the press, starts the cooldown,
 * sets isInAction and either applies the skill at once or plays a motion; UseSpell then gathers
 * origin, power and contacts, hands them to SkillEffectTable and clears isInAction. Update runs
 * cooldowns and buffs down, while the end-of-frame step rebuilds powers and maximum health from
 * the summed statistics, so a changed statistic counts from the next such step. Enemy attacks take
 * a separate path that uses neither the cooldowns nor isInAction.
 */
#include "combat/ActiveSpellManager.h"

#include "combat/ArrowScript.h"
#include "combat/AttackButtons.h"
#include "combat/BattleStage.h"
#include "combat/CombatEvents.h"
#include "combat/CombatUnit.h"
#include "combat/PassiveSpell.h"
#include "combat/SkillEffectTable.h"
#include "combat/SpellHelper.h"
#include "core/Events.h"
#include "core/GameGPS.h"
#include "core/GameState.h"
#include "core/Pointers.h"
#include "core/Scenes.h"
#include "core/SoundManager.h"
#include "core/VT.h"

#include "platform/CharacterRig.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/ProcessState.h"
#include "platform/SceneManager.h"
#include "platform/Time.h"
#include "platform/UI.h"
#include "platform/World.h"

ActiveSpellManager::Statics ActiveSpellManager::statics;
// The reset assigns into the same object, so the references that the class exposes to its members
// stay bound.
const bool ActiveSpellManager::resetRegistered
    = ProcessState::Register("ActiveSpellManager", [] { statics = {}; });

void ActiveSpellManager::Awake()
{
    instance = this;
    for (int i = 0; i < SkillCount; ++i)
        lvlSpell[static_cast<size_t>(i)] = GameGPS::GetInt("lvlSpell" + std::to_string(i), 1);
    // The value already in skillId is the fallback, so a slot without a saved entry keeps the
    // skill table's button.
    for (int k = 0; k < SlotCount; ++k)
        skillId[static_cast<size_t>(k)]
            = GameGPS::GetInt("skillId" + std::to_string(k), skillId[static_cast<size_t>(k)]);
    endOfFrameHook = World::Get().AddEndOfFrameHook([this] { EndOfFrameStep(); });
}

void ActiveSpellManager::OnDestroy()
{
    // The hook captures this object, so it must be gone before the object is.
    World::Get().RemoveEndOfFrameHook(endOfFrameHook);
    // A newer manager may already have put itself here in its Awake; its pointer must survive the
    // end of the old one.
    if (instance == this)
        instance = nullptr;
}

void ActiveSpellManager::Start()
{
    // The flag is static and outlives the component. A cast cut off before its hit frame would
    // otherwise block the casts of the next manager too.
    isInAction = false;
    Player();
    GetInfoSkill();
    OpenSpell();
}

CombatUnit* ActiveSpellManager::Player()
{
    // A dead player's body loses its tag; the unit a respawn creates takes over.
    if (Character && Character->gameObject()->CompareTag("Player"))
        return Character;
    GameObject* p = GameObject::FindWithTag("Player");
    CombatUnit* found = p ? p->GetComponent<CombatUnit>() : nullptr;
    // When no tagged unit is found, the old one stays, so callers can receive a body without the
    // tag. The result is null only if there is neither a tagged unit nor an earlier one.
    if (found || !Character)
        Character = found;
    return Character;
}

std::array<float, ActiveSpellManager::SkillCount> ActiveSpellManager::Powers()
{
    // The bases are the live table, so that what the game changes in it counts.
    return SkillTable::Main().Powers(
        startDamageSpell, { mainDamage, mainDef, mainAgility, mainIntellect }, xDamageFromSpell);
}

void ActiveSpellManager::EndOfFrameStep()
{
    // Built from the start value each time instead of added up, since this runs again and again.
    // With a start value of 0, mainDef 5 and passive power 0 it gives 50, and StartHealth becomes
    // 150.
    plusHealthEquip = startPlusHealthEquip + mainDef * 10 + PassiveSpell::powerSpell[0];
    damageSpell = Powers();
    // Any change made to specialCD lasts only until here; a lasting one has to go into
    // startSpecialCD.
    specialCD = startSpecialCD;
    // The tag is tested directly because Player() may hand back a dead body, whose health must not
    // be touched.
    if (CombatUnit* player = Character && Character->gameObject()->CompareTag("Player") ? Character : nullptr)
        player->StartHealth = plusHealthEquip + 100;
}

// Adds to the running sums, so loading the same item twice counts it twice; a negative value takes
// a bonus back.
void ActiveSpellManager::SetLoadStats(float damage, float def, float agility, float intellect)
{
    mainDamage += damage;
    mainDef += def;
    mainAgility += agility;
    mainIntellect += intellect;
    PassiveSpell::SetStartPassSpell();
    GameGPS::Save();
}

// Descriptions are a snapshot of damageSpell and specialCD at the time of the call and must be
// filled again after those change. Without a player the archer's texts are used.
void ActiveSpellManager::GetInfoSkill()
{
    CombatUnit* player = Player();
    const ClassChar cls = player ? player->curClass : Archer;
    const SkillTable& table = SkillTable::Main();
    for (size_t id = 0; id < SkillCount; ++id) {
        const SkillTable::Skill& skill = table.skills[id];
        // A text written per class is left as it was for a class it does not name.
        if (const std::string* name = skill.name.For(cls))
            nameSkill[id] = *name;
        if (const std::string* text = skill.description.For(cls))
            descrSkill[id]
                = SkillTable::Fill(*text, VT::StringTransformation(damageSpell[id]), specialCD[id]);
    }
}

void ActiveSpellManager::OpenSpell()
{
    SkillTable::Main().Unlock(GameState::lvlMax, skillOpen);
}

void ActiveSpellManager::Update()
{
    // In the hub neither cooldowns nor buffs run down.
    if (SceneManager::ActiveSceneName() == Scenes::Hub)
        return;
    Player();
    const float dt = Time::deltaTime();
    // A timer stops at exactly 0, which StartAnim takes as ready: 0.01 s left and a frame of 0.016
    // s give 0, not -0.006.
    for (float& t : specialTimer) {
        if (t >= 0) {
            t -= dt;
            if (t < 0)
                t = 0;
        }
    }
    if (sprintTimer > 0)
        sprintTimer -= dt;
    // This branch runs on each frame without a sprint. Zeroing diffSpeed after the subtraction
    // makes the bonus come off once: a bonus of 2 takes 2 off on the first frame and 0 afterwards.
    if (sprintTimer <= 0) {
        if (BattleStage::current)
            BattleStage::current->PlayerSpeed() -= static_cast<int>(diffSpeed);
        diffSpeed = 0;
    }
    // The factor set here reaches damageSpell through Powers() at the end of the frame.
    if (xDamageTimer > 0) {
        xDamageFromSpell = SkillTable::Main().angerBoost;
        xDamageTimer -= dt;
    } else {
        xDamageFromSpell = 1;
    }
    if (defTimer > 0)
        defTimer -= dt;
    // Same scheme as the sprint: the armour bonus is taken back once, then zeroed so that later
    // frames subtract nothing.
    if (defTimer <= 0) {
        if (Character)
            Character->armor -= diffDef;
        diffDef = 0;
    }
}

void ActiveSpellManager::StartAnim(int id)
{
    if (isInAction)
        return;
    if (id < 0 || id >= SlotCount) {
        Log::Warn("ActiveSpellManager: no attack button {}", id);
        return;
    }
    idButton = id;
    // Stays set after the cast, because UseSpell and the arrows in flight look up their power by
    // it.
    spellIdChar = skillId[static_cast<size_t>(id)];
    const int skill = spellIdChar;
    if (skill < 0 || skill >= SkillCount) {
        Log::Warn("ActiveSpellManager: button {} holds no skill {}", id, skill);
        return;
    }
    if (specialTimer[static_cast<size_t>(skill)] > 0)
        return;
    CombatUnit* player = Player();
    if (!player) {
        Log::Warn("ActiveSpellManager: no player unit to cast skill {}", skill);
        return;
    }
    Events::Publish(AttackStarting { *player, skill });
    isInAction = true;
    if (AttackButtons* bar = AttackButtons::instance) {
        // The images are emptied here and refilled by AttackButtons::Update. Button 0 has its own
        // image, so button 1 maps to specialAttack[0].
        if (idButton == 0) {
            if (bar->defaultAttackBG)
                bar->defaultAttackBG->fillAmount = 0;
        } else if (Image* img = bar->specialAttack[static_cast<size_t>(idButton - 1)]) {
            img->fillAmount = 0;
        }
    }
    // The cooldown belongs to the skill, not the button, so one skill placed on two buttons cools
    // down for both.
    specialTimer[static_cast<size_t>(skill)] = specialCD[static_cast<size_t>(skill)];
    // Tells the bar how many seconds the refill takes. A skill button holding skill 0 keeps its
    // former refill time.
    if (skill >= 1 && idButton >= 1)
        AttackButtons::fillButton[static_cast<size_t>(idButton - 1)] = specialCD[static_cast<size_t>(skill)];
    const SkillEffectTable::Motion motion = SkillEffectTable::MotionFor(skill, player->curClass);
    if (motion == SkillEffectTable::Motion::Instant) {
        UseSpell(skill);
        return;
    }
    CharacterRig* rig = player->AnimationManager;
    if (!rig) {
        // Without a rig there is no hit frame to wait for.
        UseSpell(skill);
        return;
    }
    // isInAction remains set on this path. A UseSpell call has to follow the motion, or StartAnim
    // turns down further presses.
    rig->Play(SkillEffectTable::ActionOf(motion, *rig));
}

GameObject* ActiveSpellManager::MakeSpell(int index, Vector3 at)
{
    if (index < 0 || index >= static_cast<int>(Spell.size()) || Spell[static_cast<size_t>(index)].empty()) {
        Log::Error("ActiveSpellManager: no spell template {}", index);
        return nullptr;
    }
    return Spell[static_cast<size_t>(index)].Instantiate(at, 0);
}

// Flies along shotPoint, which UseSpell sets, so call this from within a cast. No power is stored
// in the arrow; it looks that up when it strikes.
void ActiveSpellManager::ShootArrow(Vector3 at, bool isSpell, int id)
{
    CombatUnit* player = Player();
    if (!player || player->Arrow.empty()) {
        Log::Error("ActiveSpellManager: the player has no arrow template");
        return;
    }
    GameObject* arrow = player->Arrow.Instantiate(at, 0);
    if (!arrow)
        return;
    if (auto* a = arrow->GetComponent<ArrowScript>()) {
        a->direction = shotPoint;
        a->isFly = true;
        a->isSpell = isSpell;
        a->idSpell = isSpell ? id : 0;
    }
}

void ActiveSpellManager::UseSpell(int id)
{
    CombatUnit* player = Player();
    if (!player) {
        isInAction = false;
        return;
    }
    const int view = CombatUnit::ViewIndex(player->Direction);
    // A direction without a view counts as 3, to the right.
    shotPoint = view < 0 ? 3 : view;
    Vector3 origin = player->transform().position();
    // The body's position stands in when the scene has no shot point for this view.
    if (Pointers::instance && shotPoint < static_cast<int>(Pointers::instance->ShotPoint.size())
        && Pointers::instance->ShotPoint[static_cast<size_t>(shotPoint)])
        origin = Pointers::instance->ShotPoint[static_cast<size_t>(shotPoint)]->position();
    if (id < 0 || id >= SkillCount) {
        // Each early return has to release the flag as well, or the player could not cast again.
        isInAction = false;
        return;
    }
    SkillEffectTable::Cast cast { *this, *player, id, 0, origin, {}, {} };
    // The effect follows id but the power follows the button's skill: with id 4 and spellIdChar 2
    // the cast gets damageSpell[2]. An out-of-range spellIdChar falls back to id.
    cast.power
        = damageSpell[static_cast<size_t>(spellIdChar >= 0 && spellIdChar < SkillCount ? spellIdChar : id)];
    cast.castPoint
        = player->curSpellPoint ? player->curSpellPoint->position() : player->transform().position();
    // Contacts that are gone by the hit frame are skipped.
    for (auto& e : player->Enemies)
        if (CombatUnit* u = e.get(); u && !u->destroyed())
            cast.contacts.push_back(u);
    // A skill without a kind leaves the previous damageType in place.
    if (const std::string& kind = SkillTable::Main().skills[static_cast<size_t>(id)].kind; !kind.empty())
        damageType = kind;
    SkillEffectTable::Apply(cast);
    isInAction = false;
}

// Starts the attack only: it restarts the enemy's timer and plays sound and motion, while the
// damage comes from UseSpellEnemy. The timer restarts even without a rig. With id 0 a warrior
// slashes and other classes shoot; id 1 slashes for any class.
void ActiveSpellManager::DefaultAttackEnemy(CombatUnit* curEnemy, int id)
{
    if (!curEnemy)
        return;
    curEnemy->Timer = curEnemy->CD;
    SoundManager::_PlaySound(SoundId::EnemySwoosh);
    CharacterRig* rig = curEnemy->AnimationManager;
    if (!rig)
        return;
    const char* slash = rig->IsTwoHanded() ? CharacterRig::Slash2H : CharacterRig::Slash1H;
    if (id == 1)
        rig->Play(slash);
    else if (id == 0)
        rig->Play(curEnemy->curClass == Warrior ? slash : CharacterRig::ShotBow);
}

void ActiveSpellManager::UseSpellEnemy(int id, CombatUnit* curEnemy)
{
    // Stun is tested at the hit, so an enemy stunned in mid-swing deals nothing.
    if (!curEnemy || curEnemy->inStun)
        return;
    if (id == 0) {
        // With no target left, the blow lands silently.
        if (CombatUnit* target = curEnemy->Enemy.get()) {
            SoundManager::_PlaySound(SoundId::EnemyHit);
            target->TakeDamage(curEnemy->damage, 0);
        }
    } else if (id == 1) {
        const int e = curEnemy->idEffect;
        if (e < 0 || e >= static_cast<int>(SpellEnemy.size()) || SpellEnemy[static_cast<size_t>(e)].empty()) {
            Log::Error("ActiveSpellManager: no enemy projectile template {}", e);
            return;
        }
        const Vector3 at = curEnemy->curHitPointEnemy ? curEnemy->curHitPointEnemy->position()
                                                      : curEnemy->transform().position();
        GameObject* bolt = SpellEnemy[static_cast<size_t>(e)].Instantiate(at, 0);
        SpellHelper* h = bolt ? bolt->GetComponent<SpellHelper>() : nullptr;
        if (!h)
            return;
        h->isEnemy = true;
        h->damage = curEnemy->damage;
        CombatUnit* player = Player();
        // Receives a world position, not a unit vector: where the player stands at launch, so the
        // bolt is not given later movement. Without a player it is the bolt's own starting point.
        h->direction = player ? player->transform().position() : at;
        h->timeAlive = 1.2f;
    }
}
