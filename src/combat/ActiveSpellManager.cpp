#include "combat/ActiveSpellManager.h"

#include "combat/ArrowScript.h"
#include "combat/AttackButtons.h"
#include "combat/BattleStage.h"
#include "combat/CombatUnit.h"
#include "combat/PassiveSpell.h"
#include "combat/SpellEffects.h"
#include "combat/SpellHelper.h"
#include "core/GameGPS.h"
#include "core/GameState.h"
#include "core/Hits.h"
#include "core/Pointers.h"
#include "core/Scenes.h"
#include "core/SoundManager.h"
#include "core/VT.h"

#include "platform/CharacterRig.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Physics2D.h"
#include "platform/ProcessState.h"
#include "platform/Random.h"
#include "platform/SceneManager.h"
#include "platform/Time.h"
#include "platform/UI.h"
#include "platform/World.h"

#include <fmt/format.h>

ActiveSpellManager::Statics ActiveSpellManager::statics;
const bool ActiveSpellManager::resetRegistered
    = ProcessState::Register("ActiveSpellManager", [] { statics = {}; });

namespace {
constexpr Color Red { 1, 0, 0, 1 };

const char* const CooldownPrefix = "</color> damage to the enemy \nCooldown: <color=#4CDFFF>";
}

void ActiveSpellManager::Awake()
{
    instance = this;
    for (int i = 0; i < SkillCount; ++i)
        lvlSpell[static_cast<size_t>(i)] = GameGPS::GetInt("lvlSpell" + std::to_string(i), 1);
    for (int k = 0; k < SlotCount; ++k)
        skillId[static_cast<size_t>(k)]
            = GameGPS::GetInt("skillId" + std::to_string(k), skillId[static_cast<size_t>(k)]);
    endOfFrameHook = World::Get().AddEndOfFrameHook([this] { EndOfFrameStep(); });
}

void ActiveSpellManager::OnDestroy()
{
    World::Get().RemoveEndOfFrameHook(endOfFrameHook);
    if (instance == this)
        instance = nullptr;
}

void ActiveSpellManager::Start()
{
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
    if (found || !Character)
        Character = found;
    return Character;
}

std::array<float, ActiveSpellManager::SkillCount> ActiveSpellManager::Powers()
{
    const float S = mainDamage, A = mainAgility, I = mainIntellect;
    const auto& b = startDamageSpell;
    std::array<float, SkillCount> p {};
    p[0] = (b[0] + S) * xDamageFromSpell;
    p[1] = b[1] + S / 2.15f + A / 1.85f;
    p[2] = b[2] + I / 1.2f + S / 2.4f;
    p[3] = b[3];
    p[4] = b[4] + I / 3.f + S * 0.25f;
    p[5] = b[5] + I * 0.5f + S / 3.3f;
    p[6] = b[6];
    p[7] = b[7];
    p[8] = b[8] + S / 4.2f + A / 3.6f;
    p[9] = b[9] + S / 3.4f + A / 3.45f;
    p[10] = p[0] * 0.35f;
    return p;
}

void ActiveSpellManager::EndOfFrameStep()
{
    plusHealthEquip = startPlusHealthEquip + mainDef * 10 + PassiveSpell::powerSpell[0];
    damageSpell = Powers();
    specialCD = startSpecialCD;
    if (CombatUnit* player = Character && Character->gameObject()->CompareTag("Player") ? Character : nullptr)
        player->StartHealth = plusHealthEquip + 100;
}

void ActiveSpellManager::SetLoadStats(float damage, float def, float agility, float intellect)
{
    mainDamage += damage;
    mainDef += def;
    mainAgility += agility;
    mainIntellect += intellect;
    PassiveSpell::SetStartPassSpell();
    GameGPS::Save();
}

void ActiveSpellManager::GetInfoSkill()
{
    CombatUnit* player = Player();
    const ClassChar cls = player ? player->curClass : Archer;
    auto cd
        = [](int id) { return fmt::format("{:.2f}", specialCD[static_cast<size_t>(id)]) + "</color> sec."; };
    auto power = [this](int id) { return VT::StringTransformation(damageSpell[static_cast<size_t>(id)]); };
    auto set = [&](int id, const std::string& prefix, const std::string& suffix) {
        descrSkill[static_cast<size_t>(id)] = prefix + power(id) + suffix + cd(id);
    };
    if (cls == Warrior)
        nameSkill[0] = "Slash";
    else if (cls == Archer)
        nameSkill[0] = "Shot";
    set(0, "Basic attack that deals <color=green>", CooldownPrefix);
    if (cls == Warrior) {
        set(1, "Deals melee weapon damage and causes an explosion that deals <color=green>", CooldownPrefix);
        set(3, "Hits nearby opponents, stunning them for <color=green>",
            "</color> seconds \nCooldown: <color=#4CDFFF>");
    } else if (cls == Archer) {
        set(1,
            "Releases an arrow that, when hit, causes an explosion that hits opponents and deals "
            "<color=green>",
            "</color> damage to all nearby enemies. \nCooldown: <color=#4CDFFF>");
        set(3, "Releases an arrow that hits opponents and stuns them for <color=green>",
            "</color> seconds \nCooldown: <color=#4CDFFF>");
    }
    set(2, "Releases a bundle of energy, hitting enemies in its path and dealing them <color=green>",
        "</color> damage \nCooldown: <color=#4CDFFF>");
    set(4, "Summons a magic stream that deals <color=green>",
        "</color> damage once per second to all enemies in it for 5 seconds \nCooldown: <color=#4CDFFF>");
    set(5, "Summons a poisonous aura following the character. The aura deals <color=green> ",
        "</color> damage every second and slows them down. Aura also deals damage to the character in the "
        "amount of "
        "<color=red>6%</color> of the maximum health once per second. Valid for <color=green>4</color> "
        "seconds "
        "\nCooldown: <color=#4CDFFF>");
    set(6, "Increases movement speed for <color=green>", "</color> seconds \nCooldown: <color=#4CDFFF>");
    descrSkill[7] = "Increases Armor for <color=green> 2</color> times \nCooldown: <color=#4CDFFF>" + cd(7);
    set(8, "Inflicts a bleed effect on the enemy for<color=green> 5</color> seconds, dealing <color=green>",
        "</color> damage every second \nCooldown: <color=#4CDFFF>");
    set(9, "Deal <color=green>",
        "</color> damage and restore <color=green> 7%</color> health per enemy hit (max 4 targets) "
        "\nCooldown: "
        "<color=#4CDFFF>");
    set(10, "Inflicts an additional <color=green>",
        "</color> damage to the enemy from the main attack. Valid for <color=green>4</color> seconds "
        "\nCooldown: "
        "<color=#4CDFFF>");
}

void ActiveSpellManager::OpenSpell()
{
    const int M = GameState::lvlMax;
    skillOpen[1] = 1;
    // Each row of the schedule opens one more skill at its position.
    const struct {
        int fromLvl;
        int position;
        int id;
    } rows[] = { { 2, 2, 3 }, { 4, 3, 2 }, { 5, 4, 6 }, { 7, 5, 4 }, { 11, 6, 5 }, { 14, 7, 7 }, { 17, 8, 8 },
        { 21, 9, 9 }, { 27, 10, 10 } };
    for (const auto& r : rows)
        if (M >= r.fromLvl)
            skillOpen[static_cast<size_t>(r.position)] = r.id;
}

void ActiveSpellManager::Update()
{
    if (SceneManager::ActiveSceneName() == Scenes::Hub)
        return;
    Player();
    const float dt = Time::deltaTime();
    for (float& t : specialTimer) {
        if (t >= 0) {
            t -= dt;
            if (t < 0)
                t = 0;
        }
    }
    if (sprintTimer > 0)
        sprintTimer -= dt;
    if (sprintTimer <= 0) {
        if (BattleStage::current)
            BattleStage::current->PlayerSpeed() -= static_cast<int>(diffSpeed);
        diffSpeed = 0;
    }
    if (xDamageTimer > 0) {
        xDamageFromSpell = 1.5f;
        xDamageTimer -= dt;
    } else {
        xDamageFromSpell = 1;
    }
    if (defTimer > 0)
        defTimer -= dt;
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
    isInAction = true;
    if (AttackButtons* bar = AttackButtons::instance) {
        if (idButton == 0) {
            if (bar->defaultAttackBG)
                bar->defaultAttackBG->fillAmount = 0;
        } else if (Image* img = bar->specialAttack[static_cast<size_t>(idButton - 1)]) {
            img->fillAmount = 0;
        }
    }
    specialTimer[static_cast<size_t>(skill)] = specialCD[static_cast<size_t>(skill)];
    if (skill >= 1 && idButton >= 1)
        AttackButtons::fillButton[static_cast<size_t>(idButton - 1)] = specialCD[static_cast<size_t>(skill)];
    if (skill == 6 || skill == 7 || skill == 10) {
        UseSpell(skill);
        return;
    }
    CharacterRig* rig = player->AnimationManager;
    if (!rig) {
        // Without a rig there is no hit frame to wait for.
        UseSpell(skill);
        return;
    }
    const bool archer = player->curClass == Archer;
    switch (skill) {
    case 0:
        rig->Play(archer ? CharacterRig::ShotBow
                         : (rig->IsTwoHanded() ? CharacterRig::Slash2H : CharacterRig::Slash1H));
        break;
    case 1:
    case 2:
    case 9:
        rig->Play(archer ? CharacterRig::ShotBow : CharacterRig::Jab);
        break;
    case 3:
    case 8:
        rig->Play(archer ? CharacterRig::ShotBow : CharacterRig::Stab);
        break;
    default:
        rig->Play(CharacterRig::Jab);
        break;
    }
}

GameObject* ActiveSpellManager::MakeSpell(int index, Vector3 at)
{
    if (index < 0 || index >= static_cast<int>(Spell.size()) || Spell[static_cast<size_t>(index)].empty()) {
        Log::Error("ActiveSpellManager: no spell template {}", index);
        return nullptr;
    }
    return Spell[static_cast<size_t>(index)].Instantiate(at, 0);
}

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
    shotPoint = view < 0 ? 3 : view;
    Vector3 origin = player->transform().position();
    if (Pointers::instance && shotPoint < static_cast<int>(Pointers::instance->ShotPoint.size())
        && Pointers::instance->ShotPoint[static_cast<size_t>(shotPoint)])
        origin = Pointers::instance->ShotPoint[static_cast<size_t>(shotPoint)]->position();
    if (id < 0 || id >= SkillCount) {
        isInAction = false;
        return;
    }
    const float P
        = damageSpell[static_cast<size_t>(spellIdChar >= 0 && spellIdChar < SkillCount ? spellIdChar : id)];
    const bool warrior = player->curClass == Warrior;
    const bool archer = player->curClass == Archer;
    const Vector3 castPoint
        = player->curSpellPoint ? player->curSpellPoint->position() : player->transform().position();
    auto impact = [](CombatUnit* u) {
        if (SpellEffects::instance)
            SpellEffects::instance->GetSpellEffect(u->transform().position());
    };
    // Contacts that are gone by the hit frame are skipped.
    std::vector<CombatUnit*> contacts;
    for (auto& e : player->Enemies)
        if (CombatUnit* u = e.get(); u && !u->destroyed())
            contacts.push_back(u);
    auto spellObject = [&](int index, Vector3 at, int spellId) {
        GameObject* o = MakeSpell(index, at);
        SpellHelper* h = o ? o->GetComponent<SpellHelper>() : nullptr;
        if (h) {
            h->damage = P;
            h->id = spellId;
        }
        return h;
    };

    switch (id) {
    case 0:
        if (warrior) {
            SoundManager::_PlaySound(SoundId::SwordShot);
            if (!contacts.empty()) {
                contacts.front()->TakeDamage(P, 0);
                impact(contacts.front());
            }
        } else if (archer) {
            SoundManager::_PlaySound(SoundId::BowShot);
            ShootArrow(origin, false, 0);
        }
        break;
    case 1:
        damageType = "Phys";
        if (warrior) {
            if (GameObject* o = MakeSpell(0, castPoint))
                if (auto* c = o->GetComponent<CircleCollider2D>())
                    c->SetEnabled(false);
            for (CombatUnit* u : contacts) {
                u->TakeDamage(P, 1);
                impact(u);
            }
        } else if (archer) {
            ShootArrow(origin, true, 1);
        }
        break;
    case 2:
        damageType = "Magic";
        if (warrior)
            spellObject(1, castPoint, 2);
        else if (archer)
            spellObject(1, origin, 2);
        break;
    case 3:
        if (warrior) {
            for (CombatUnit* u : contacts) {
                u->stunTimer = P;
                Hits::AddHit(u->transform().position(), "STUN", Red, Random::Range(2.f, 3.f), "");
                impact(u);
            }
        } else if (archer) {
            ShootArrow(origin, true, 3);
        }
        break;
    case 4:
        damageType = "Magic";
        spellObject(2, castPoint, 4);
        break;
    case 5: {
        damageType = "Poison";
        const Vector3 p = player->transform().position();
        if (SpellHelper* h = spellObject(4, { p.x, p.y, -6 }, 5)) {
            h->timeAlive = 4;
            h->isProceeding = true;
        }
        break;
    }
    case 6:
        if (BattleStage* stage = BattleStage::current) {
            oldSpeed = static_cast<float>(stage->PlayerSpeed());
            stage->PlayerSpeed() += 3;
            newSpeed = static_cast<float>(stage->PlayerSpeed());
            diffSpeed = newSpeed - oldSpeed;
        }
        sprintTimer = P;
        break;
    case 7:
        defTimer = P;
        diffDef = player->armor * 2 - player->armor;
        break;
    case 8:
        damageType = "Phys";
        if (warrior) {
            for (CombatUnit* u : contacts) {
                u->bleedTimer = 5;
                u->bleedSecTimer = 1;
                u->bleedDamage = P;
                impact(u);
            }
        } else if (archer) {
            ShootArrow(origin, true, 8);
        }
        break;
    case 9:
        damageType = "Poison";
        if (warrior) {
            if (GameObject* o = MakeSpell(5, castPoint))
                if (auto* h = o->GetComponent<SpellHelper>())
                    h->id = 9;
        } else if (archer) {
            ShootArrow(origin, true, 9);
        }
        break;
    case 10:
        xDamageTimer = xDamageTimeActive;
        break;
    default:
        break;
    }
    isInAction = false;
}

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
    if (!curEnemy || curEnemy->inStun)
        return;
    if (id == 0) {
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
        h->direction = player ? player->transform().position() : at;
        h->timeAlive = 1.2f;
    }
}
