#include "content/battle/BattleContent.h"

#include "combat/ActiveSpellManager.h"
#include "combat/ArrowScript.h"
#include "combat/AttackButtons.h"
#include "combat/CombatUnit.h"
#include "combat/PassiveSpell.h"
#include "combat/SelfDestruct.h"
#include "combat/SpellEffects.h"
#include "combat/SpellHelper.h"
#include "content/UIBuild.h"
#include "content/art/FigureAnimator.h"
#include "content/battle/AttackBarMarks.h"
#include "content/battle/BattleData.h"
#include "content/battle/BattleLayers.h"
#include "content/battle/BattleScreen.h"
#include "content/battle/JoystickWidget.h"
#include "content/battle/PlayerSpawnPoint.h"
#include "content/battle/UnitFeedback.h"
#include "content/dungeon/DungeonContent.h"
#include "core/Pointers.h"
#include "core/Scenes.h"
#include "core/Wiring.h"
#include "dungeon/CameraFollow2D.h"
#include "dungeon/CharacterControls.h"
#include "dungeon/JoystickActive.h"
#include "dungeon/JstPos.h"
#include "dungeon/PortalScript.h"
#include "flow/GameManager.h"

#include "platform/CharacterRig.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Physics2D.h"
#include "platform/Prefabs.h"
#include "platform/Rendering.h"
#include "platform/SceneManager.h"
#include "platform/SpriteLibrary.h"
#include "platform/UI.h"

#include <cmath>

namespace {

using namespace UIBuild;

const std::vector<std::string> kSpells { "Spell/Explosion", "Spell/EnergyBundle", "Spell/WitchcraftFlow",
    "Spell/StunBurst", "Spell/PoisonAura", "Spell/HealingStrike" };
const std::vector<std::string> kBolts { "Bolt/0", "Bolt/1", "Bolt/2" };
constexpr int kImpactCount = 15;

uint32_t Rgba(Color c)
{
    return SpriteImage::FromColor(c);
}

// Simple shapes for the battle's pictures: bodies, bars, spells and effects.
SpriteImage Paint(const std::string& name)
{
    SpriteImage img(32, 32);
    Color tint = Color::White();
    if (name.find("hero") != std::string::npos)
        tint = { 0.35f, 0.6f, 1, 1 };
    else if (name.find("spell") != std::string::npos)
        tint = { 0.6f, 0.3f, 1, 0.55f };
    else if (name.find("bolt") != std::string::npos)
        tint = { 1, 0.3f, 0.2f, 1 };
    else if (name.find("impact") != std::string::npos)
        tint = { 1, 0.85f, 0.3f, 0.8f };
    else if (name.find("portal") != std::string::npos)
        tint = { 0.3f, 1, 0.9f, 0.8f };
    if (name.find("bar") != std::string::npos) {
        img.FillRect(0, 0, 32, 32,
            Rgba(name.find("back") != std::string::npos ? Color { 0.1f, 0.1f, 0.1f, 0.8f }
                                                        : Color { 0.9f, 0.15f, 0.15f, 1 }));
        return img;
    }
    if (name.find("arrow") != std::string::npos) {
        img.FillRect(14, 2, 4, 28, Rgba({ 0.8f, 0.7f, 0.5f, 1 }));
        return img;
    }
    if (name.find("ui/") != std::string::npos) {
        img.FillCircle(16, 16, 15, Rgba({ 0.2f, 0.2f, 0.25f, 0.7f }));
        img.Outline(Rgba({ 1, 1, 1, 0.6f }));
        return img;
    }
    img.FillCircle(16, 16, 14, Rgba(tint));
    return img;
}

GameObject* Child(GameObject& root, const std::string& name, Vector3 local)
{
    GameObject* o = GameObject::Create(name, &root);
    o->transform().SetLocalPosition(local);
    return o;
}

CharacterRig* MakeRig(GameObject& root, const std::string& art, Color tint)
{
    const BattleData& data = BattleData::Main();
    // Inactive while it is set up: the rig makes its views when it wakes.
    auto* rig = root.AddComponent<CharacterRig>();
    for (int v = 0; v < CharacterRig::ViewCount; ++v)
        rig->bodySprites[static_cast<size_t>(v)] = Sprite { art + "/" + std::to_string(v) };
    data.ApplyClips(*rig);
    // The body, its shadow and what it wears are drawn as one figure standing where the shadow is.
    root.AddComponent<SortingGroup>()->feet = -0.45f * rig->bodySize.y;
    root.AddComponent<FigureAnimator>();
    for (int v = 0; v < CharacterRig::ViewCount; ++v)
        if (GameObject* view = rig->ViewObject(v))
            if (auto* r = view->GetComponent<SpriteRenderer>()) {
                // The views were made when the rig woke, before their pictures were named.
                r->sprite = rig->bodySprites[static_cast<size_t>(v)];
                r->color = tint;
            }
    return rig;
}

// The points a unit's health bar, floating texts and casts start from.
void UnitPoints(GameObject& root, CombatUnit& unit)
{
    unit.headPoint = &Child(root, "HeadPoint", { 0, 1.0f, 0 })->transform();
    for (int i = 0; i < 3; ++i)
        unit.hitPoint.push_back(
            &Child(root, "HitPoint" + std::to_string(i), { -0.3f + 0.3f * static_cast<float>(i), 0.7f, 0 })
                 ->transform());
    unit.HPBar = PrefabRef { BattleContent::kHPBar };
}

void RegisterPlayer()
{
    Prefabs::Register(BattleContent::kPlayer, [](GameObject& root) {
        const BattleData& data = BattleData::Main();
        root.tag = "Player";
        root.layer = BattleLayers::Hero;
        root.AddComponent<Rigidbody2D>()->mass = data.heroMass;
        // A round body slides along walls and round the corners of a doorway.
        root.AddComponent<CircleCollider2D>()->radius = data.bodyRadius;
        // Untagged children: only the body is "Player" to the enemies' contact triggers.
        const struct {
            const char* name;
            Vector2 at;
        } boxes[4] = { { "Right", { data.facingReach, 0 } }, { "Left", { -data.facingReach, 0 } },
            { "Front", { 0, -data.facingReach } }, { "Back", { 0, data.facingReach } } };
        for (const auto& b : boxes) {
            GameObject* o = Child(root, b.name, {});
            o->layer = BattleLayers::Hero;
            auto* box = o->AddComponent<BoxCollider2D>();
            box->isTrigger = true;
            box->size = data.facingBox;
            box->offset = b.at;
            box->SetEnabled(std::string(b.name) == "Right");
        }
        MakeRig(root, "battle/hero", Color::White());
        auto* unit = root.AddComponent<CombatUnit>();
        root.AddComponent<UnitFeedback>();
        UnitPoints(root, *unit);
        const Vector3 points[4] = { { 0, -0.6f, 0 }, { 0, 0.8f, 0 }, { -0.7f, 0.2f, 0 }, { 0.7f, 0.2f, 0 } };
        auto* pointers = root.AddComponent<Pointers>();
        for (int i = 0; i < 4; ++i) {
            Transform* t = &Child(root, "SpellPoint" + std::to_string(i), points[i])->transform();
            unit->spellPoint[static_cast<size_t>(i)] = t;
            pointers->ShotPoint.push_back(t);
        }
        unit->Arrow = PrefabRef { BattleContent::kArrow };
        // The health stays at the unit's defaults: the unit takes its full health once the
        // skill manager has added the equipment health to the base 100.
        unit->curClass = Warrior;
    });
}

void RegisterEnemies()
{
    for (const BattleData::Enemy& kind : BattleData::Main().enemies) {
        Prefabs::Register(BattleContent::kEnemyPrefix + kind.name, [kind](GameObject& root) {
            root.tag = "Enemy";
            root.layer = BattleLayers::Enemy;
            root.AddComponent<Rigidbody2D>();
            root.AddComponent<CircleCollider2D>()->radius = 0.35f;
            auto* contact = root.AddComponent<BoxCollider2D>();
            contact->isTrigger = true;
            contact->size = kind.contact;
            CharacterRig* rig
                = MakeRig(root, "battle/enemy/" + kind.name, Color::FromHex(kind.color.c_str()));
            rig->weaponType
                = kind.twoHanded ? CharacterRig::WeaponType::Melee2H : CharacterRig::WeaponType::Melee1H;
            auto* unit = root.AddComponent<CombatUnit>();
            root.AddComponent<UnitFeedback>();
            UnitPoints(root, *unit);
            const Vector3 points[4]
                = { { -0.6f, 0.2f, 0 }, { 0.6f, 0.2f, 0 }, { 0, 0.8f, 0 }, { 0, -0.5f, 0 } };
            for (int i = 0; i < 4; ++i)
                unit->hitPointEnemy[static_cast<size_t>(i)]
                    = &Child(root, "CastPoint" + std::to_string(i), points[i])->transform();
            unit->curClass = static_cast<ClassChar>(kind.classChar);
            unit->armor = kind.armor;
            if (kind.cd > 0)
                unit->CD = kind.cd;
        });
    }
}

void RegisterBar()
{
    Prefabs::Register(BattleContent::kHPBar, [](GameObject& root) {
        auto* rt = root.AddComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = { 0, 0 };
        rt->sizeDelta = { 120, 16 };
        auto* fill = root.AddComponent<Image>();
        fill->sprite = Sprite { "battle/bar/fill" };
        fill->type = Image::Type::Filled;
        fill->raycastTarget = false;
        Picture(&root, "NormalBar", Layout::Fill(), "battle/bar/back", { 1, 1, 1, 0.5f })->raycastTarget
            = false;
        Label(&root, "HPText", Layout::At(0, 22, 200, 28), "", 20);
        Picture(&root, "BossIcon", Layout::At(-75, 0, 28, 28), "hud/icon/boss")->raycastTarget = false;
        Picture(&root, "IconMob", Layout::At(0, 0, 28, 28), "hud/icon/mob")->raycastTarget = false;
    });
}

void Spatial(GameObject& root, const std::string& sprite, float radius, int order)
{
    root.tag = "Spell";
    root.layer = BattleLayers::Spell;
    auto* body = root.AddComponent<Rigidbody2D>();
    body->isKinematic = true;
    auto* c = root.AddComponent<CircleCollider2D>();
    c->isTrigger = true;
    c->radius = radius;
    auto* r = root.AddComponent<SpriteRenderer>();
    r->sprite = Sprite { sprite };
    r->size = { 2 * radius, 2 * radius };
    r->sortingOrder = order;
    r->sortingLayer = SortingLayer::Effects;
}

void RegisterSpells()
{
    const BattleData& data = BattleData::Main();
    const char* keys[6]
        = { "Explosion", "EnergyBundle", "WitchcraftFlow", "StunBurst", "PoisonAura", "HealingStrike" };
    for (size_t i = 0; i < kSpells.size(); ++i) {
        BattleData::Spell s;
        if (auto it = data.spells.find(keys[i]); it != data.spells.end())
            s = it->second;
        // The witchcraft flow is the one area the template makes tick every second; the aura
        // gets its ticking from the skill that casts it.
        const bool ticking = std::string(keys[i]) == "WitchcraftFlow";
        Prefabs::Register(kSpells[i], [s, ticking, key = std::string(keys[i])](GameObject& root) {
            Spatial(root, "battle/spell/" + key, s.radius, 20);
            auto* h = root.AddComponent<SpellHelper>();
            h->isAction = s.isAction;
            h->timeAlive = s.timeAlive;
            h->isProceeding = ticking;
        });
    }
    for (size_t i = 0; i < kBolts.size(); ++i) {
        const float radius = i < data.bolts.size() ? data.bolts[i] : 0.3f;
        Prefabs::Register(kBolts[i], [radius, i](GameObject& root) {
            Spatial(root, "battle/bolt/" + std::to_string(i), radius, 21);
            root.AddComponent<SpellHelper>()->isAction = true;
        });
    }
    for (int i = 0; i < kImpactCount; ++i) {
        Prefabs::Register("Impact/" + std::to_string(i), [i](GameObject& root) {
            auto* r = root.AddComponent<SpriteRenderer>();
            r->sprite = Sprite { "battle/impact/" + std::to_string(i) };
            r->size = { 0.9f, 0.9f };
            r->sortingOrder = 30;
            r->sortingLayer = SortingLayer::Effects;
            root.AddComponent<SelfDestruct>()->selfdestruct_in = 0.45f;
        });
    }
    Prefabs::Register(BattleContent::kArrow, [speed = data.arrowSpeed](GameObject& root) {
        root.layer = BattleLayers::Spell;
        auto* body = root.AddComponent<Rigidbody2D>();
        body->isKinematic = true;
        auto* box = root.AddComponent<BoxCollider2D>();
        box->isTrigger = true;
        box->size = { 0.5f, 1.28f };
        auto* r = root.AddComponent<SpriteRenderer>();
        r->sprite = Sprite { "battle/arrow" };
        r->sortingOrder = 22;
        r->sortingLayer = SortingLayer::Effects;
        root.AddComponent<ArrowScript>()->speed = speed;
    });
    Prefabs::Register(BattleContent::kPortal, [](GameObject& root) {
        auto* box = root.AddComponent<BoxCollider2D>();
        box->isTrigger = true;
        box->size = { 1.6f, 1.6f };
        auto* r = root.AddComponent<SpriteRenderer>();
        r->sprite = Sprite { "battle/portal" };
        r->size = { 1.6f, 1.6f };
        // A ring on the floor that the hero steps into.
        r->sortingLayer = SortingLayer::Floor;
        root.AddComponent<PortalScript>();
    });
}

// The joystick: a touch area over the left half of the screen with the ring and its knob, and
// the sector zones its physics knob moves among.
GameObject* BuildJoystick(GameObject* canvas)
{
    // Invisible, but it takes the thumb anywhere in the left half.
    GameObject* area
        = Picture(canvas, "Joystick", { {}, {}, { 0, 0 }, { 0.5f, 1 } }, "", { 0, 0, 0, 0 })->gameObject();
    // Where the ring rests: low on the left, where a left thumb lies.
    const Vector2 home { 320, 300 };
    Image* ring = Picture(
        area, "JoystickRing", Layout::Anchored(0, 0, home.x, home.y, 300, 300), "battle/ui/joystick");
    ring->raycastTarget = false;
    auto* ringRect = ring->GetComponent<RectTransform>();
    ringRect->pivot = { 0.5f, 0.5f };
    auto* knob = Picture(ring->gameObject(), "Knob", Layout::At(0, 0, 110, 110), "battle/ui/knob");
    knob->raycastTarget = false;
    GameObject* zones = GameObject::Create("JoystickZones");
    zones->transform().SetPosition(Vector3 { JoystickWidget::ZoneOrigin.x, JoystickWidget::ZoneOrigin.y, 0 });
    // Eight sectors around the centre, each a box beyond a dead zone; neighbours overlap a
    // little so that a push between two directions sets both.
    const struct {
        const char* tag;
        Vector2 at;
    } sectors[8] = { { "Up", { 0, 0.8f } }, { "Down", { 0, -0.8f } }, { "Left", { -0.8f, 0 } },
        { "Right", { 0.8f, 0 } }, { "UpLeft", { -0.6f, 0.6f } }, { "UpRight", { 0.6f, 0.6f } },
        { "DownLeft", { -0.6f, -0.6f } }, { "DownRight", { 0.6f, -0.6f } } };
    for (const auto& s : sectors) {
        GameObject* z = GameObject::Create(std::string("Zone") + s.tag, zones);
        z->tag = s.tag;
        z->transform().SetLocalPosition(Vector3 { s.at.x, s.at.y, 0 });
        auto* box = z->AddComponent<BoxCollider2D>();
        box->isTrigger = true;
        box->size = { 0.5f, 0.5f };
    }
    GameObject* physicsKnob = GameObject::Create("JoystickKnob");
    physicsKnob->transform().SetPosition(
        Vector3 { JoystickWidget::ZoneOrigin.x, JoystickWidget::ZoneOrigin.y, 0 });
    physicsKnob->AddComponent<Rigidbody2D>()->isKinematic = true;
    auto* knobTrigger = physicsKnob->AddComponent<CircleCollider2D>();
    knobTrigger->isTrigger = true;
    knobTrigger->radius = 0.2f;
    physicsKnob->AddComponent<JstPos>();
    auto* widget = area->AddComponent<JoystickWidget>();
    widget->ring = ringRect;
    widget->home = home;
    widget->knob = knob->GetComponent<RectTransform>();
    widget->physicsKnob = physicsKnob;
    ring->gameObject()->SetActive(false);
    return area;
}

// The attack bar in the bottom-right corner: the basic attack in the corner under the thumb and
// the four skills on an arc around it, from its left up to above it.
void BuildAttackBar(GameObject* canvas)
{
    constexpr float BarSize = 560;
    // The basic attack's centre, from the corner; the skills' distance from it.
    constexpr Vector2 Corner { 150, 150 };
    constexpr float Arc = 265;
    constexpr float SkillSize = 110;
    // Left of the basic attack round to above it. The middle two are pulled apart, the outer two
    // toward the ends: a hit test goes by boxes, and on an even arc the middle buttons' boxes
    // overlap at their corners, where one would take the other's taps.
    constexpr float Degrees[4] = { 180, 154, 116, 90 };
    GameObject* bar = UIBuild::Rect(canvas, "AttackBar", Layout::Anchored(1, 0, -20, 20, BarSize, BarSize));
    bar->SetActive(false);
    auto* buttons = bar->AddComponent<AttackButtons>();
    auto press = [](int id) {
        return [id] {
            if (ActiveSpellManager::instance)
                ActiveSpellManager::instance->StartAnim(id);
        };
    };
    // From the bar's centre, where Layout::At places things, to the basic attack's centre.
    const Vector2 basicAt { BarSize / 2 - Corner.x, Corner.y - BarSize / 2 };
    Button* basic = MakeButton(
        bar, "ButtonAttack", Layout::At(basicAt.x, basicAt.y, 190, 190), "", press(0), "battle/ui/attack");
    buttons->defaultAttackBG = basic->GetComponent<Image>();
    buttons->defaultAttackBG->type = Image::Type::Filled;
    for (const char* n : { "BG", "Image", "Image1" })
        Picture(basic->gameObject(), n, Layout::Fill(8), "battle/ui/ring")->raycastTarget = false;
    buttons->imageSkill[0]
        = Picture(basic->gameObject(), "Icon", Layout::Fill(30), "")->gameObject()->GetComponent<Image>();
    buttons->imageSkill[0]->raycastTarget = false;
    for (int k = 0; k < 4; ++k) {
        const float angle = Degrees[k] * 3.14159265f / 180.f;
        const Vector2 at = basicAt + Vector2 { std::cos(angle), std::sin(angle) } * Arc;
        Image* glow = Picture(bar, "Highlight" + std::to_string(k + 1),
            Layout::At(at.x, at.y, SkillSize + 18, SkillSize + 18), "battle/ui/glow");
        glow->raycastTarget = false;
        buttons->BGLerp.push_back(glow);
        Button* b = MakeButton(bar, "ButtonSkill" + std::to_string(k + 1),
            Layout::At(at.x, at.y, SkillSize, SkillSize), "", press(k + 1), "battle/ui/skill");
        Image* img = b->GetComponent<Image>();
        img->type = Image::Type::Filled;
        buttons->specialAttack[static_cast<size_t>(k)] = img;
        Image* icon = Picture(b->gameObject(), "Icon", Layout::Fill(20), "");
        icon->raycastTarget = false;
        buttons->imageSkill[static_cast<size_t>(k + 1)] = icon;
    }
    AttackBarMarks::Build(bar);
    bar->SetActive(true);
}

// An answer's panel in the middle of the screen, as tall as what it holds, its title at the top.
GameObject* MakePanel(
    GameObject* canvas, const std::string& name, const std::string& title, float height = 620)
{
    GameObject* p = Panel(canvas, name, Layout::At(0, 0, 900, height));
    Label(p, "Title", Layout::Anchored(0.5f, 1, 0, -60, 800, 80), title, 48);
    return p;
}

// The height of the row of buttons at the bottom of a panel that tall, from its centre.
float ButtonRow(float height)
{
    return 130 - height / 2;
}
}

const std::vector<std::string>& BattleContent::SpellTemplates()
{
    return kSpells;
}
const std::vector<std::string>& BattleContent::BoltTemplates()
{
    return kBolts;
}

const std::vector<std::string>& BattleContent::ImpactTemplates()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (int i = 0; i < kImpactCount; ++i)
            n.push_back("Impact/" + std::to_string(i));
        return n;
    }();
    return names;
}

std::vector<std::string> BattleContent::EnemyTemplates()
{
    std::vector<std::string> names;
    for (const auto& e : BattleData::Main().enemies)
        names.push_back(kEnemyPrefix + e.name);
    return names;
}

void BattleContent::RegisterTemplates()
{
    SpriteLibrary::RegisterPainter("battle/", Paint);
    RegisterPlayer();
    RegisterEnemies();
    RegisterBar();
    RegisterSpells();
    DungeonContent::Extend(
        DungeonContent::kStartPoint, [](GameObject& root) { root.AddComponent<PlayerSpawnPoint>(); });
}

namespace {
void SpellManager(bool battle)
{
    GameObject* o = GameObject::Create("SpellManager");
    o->SetActive(false);
    auto* manager = o->AddComponent<ActiveSpellManager>();
    // The hub's hero sheet shows the health the battle gives, so the bonus is set in both.
    manager->startPlusHealthEquip = BattleData::Main().startPlusHealthEquip;
    if (battle) {
        for (const auto& n : kSpells)
            manager->Spell.push_back(PrefabRef { n });
        for (const auto& n : kBolts)
            manager->SpellEnemy.push_back(PrefabRef { n });
        auto* effects = o->AddComponent<SpellEffects>();
        for (const auto& n : BattleContent::ImpactTemplates())
            effects->Spell.push_back(PrefabRef { n });
    }
    o->AddComponent<PassiveSpell>();
    o->SetActive(true);
}
}

void BattleContent::BuildHub()
{
    SpellManager(false);
}

void BattleContent::BuildBattle()
{
    const BattleData& data = BattleData::Main();
    GameObject* camObject = GameObject::Create("Main Camera");
    camObject->tag = "MainCamera";
    camObject->transform().SetPosition(Vector3 { 0, 0, -10 });
    camObject->AddComponent<Camera>()->orthographicSize = data.cameraSize;
    auto* follow = camObject->AddComponent<CameraFollow2D>();
    follow->offset = data.cameraOffset;
    follow->damping = data.cameraDamping;
    follow->speed = data.cameraPanSpeed;

    GameObject* hitsCanvas = GameObject::Create("CanvasHits");
    hitsCanvas->AddComponent<Canvas>()->sortingOrder = UILayer::WorldText;
    hitsCanvas->AddComponent<RectTransform>()->Stretch();

    Prefabs::Instantiate(kPlayer, { 0, 0, 0 });
    SpellManager(true);

    GameObject* canvas = SceneCanvas();
    GameObject* controlsObject = GameObject::Create("CharacterControls");
    controlsObject->SetActive(false);
    auto* controls = controlsObject->AddComponent<CharacterControls>();
    controls->MovementSpeed = data.movementSpeed;
    controls->InitDirection = true;

    // The stage's top line: the stage title over the bar of the enemies killed and its share.
    GameObject* top = UIBuild::Rect(canvas, "StageTop", Layout::Anchored(0.5f, 1, 0, -70, 640, 110));
    Image* back = Picture(top, "EnemyBarBack", Layout::At(20, -20, 520, 34), "battle/bar/back");
    back->raycastTarget = false;
    Image* fill = Picture(
        top, "EnemyBar", Layout::At(20, -20, 520, 34), "battle/bar/fill", { 0.95f, 0.75f, 0.2f, 1 });
    fill->type = Image::Type::Filled;
    fill->fillAmount = 0;
    fill->raycastTarget = false;
    // The skull says whose share the bar counts.
    Picture(top, "EnemyIcon", Layout::At(-275, -20, 46, 46), "hud/icon/mob")->raycastTarget = false;
    controls->sliderEnemyCount = fill;
    controls->textPercent = Label(top, "TextPercent", Layout::At(20, -20, 200, 34), "0%", 26);
    controls->textLvl = Label(top, "TextLvl", Layout::At(0, 25, 600, 44), "", 34);

    // The stage menu, a row at the top left: leave, what the stage has given so far, the bag
    // (added by the items' panels) and the map.
    GameObject* menu = UIBuild::Rect(canvas, "BattleMenu", Layout::Anchored(0, 1, 20, -20, 642, 100));
    auto slot = [](int i) {
        return Layout { { 164.f * static_cast<float>(i), 0 }, { 150, 100 }, { 0, 0.5f }, { 0, 0.5f },
            { 0, 0.5f } };
    };
    controls->btnExitNormal = MakeButton(menu, "ButtonLeave", slot(0), "Leave", [controls] {
        controls->OpenExitPanel();
    })->gameObject();
    controls->btnExitArena = MakeButton(menu, "ButtonLeaveArena", slot(0), "Leave", [controls] {
        controls->OpenExitPanel();
    })->gameObject();
    MakeButton(menu, "ButtonLoot", slot(1), "Loot", [controls] { controls->PanelItemsReceived(); });
    MakeButton(menu, "ButtonMap", slot(3), "Map", [] {
        if (CameraFollow2D::_internal)
            CameraFollow2D::_internal->SetSize();
    });

    // Exit: shown once the stage is cleared, under the settings button; one label at the
    // portal, the other away from it.
    Button* exit = MakeButton(
        canvas, "ButtonExit", Layout::Anchored(1, 1, -20, -135, 220, 110), "",
        [controls] { controls->OpenPanelWin(); }, "ui/button/green");
    controls->buttonExit = exit->gameObject();
    controls->buttonExitIcon[0]
        = Label(exit->gameObject(), "IconExit", Layout::Fill(), "Exit", 30)->gameObject();
    controls->buttonExitIcon[1]
        = Label(exit->gameObject(), "IconGoToPortal", Layout::Fill(), "To portal", 26)->gameObject();
    controls->buttonExitIcon[0]->SetActive(false);

    // The stage's answers, on their own layer over everything but the alerts and the tour, with
    // the shade that dims what lies under them.
    GameObject* answers = BattleScreen::LayerCanvas(UILayer::Modal);
    UIBuild::Panel(answers, "AnswerShade", Layout::Fill(), { 0, 0, 0, 0.55f }, "ui/white")->SetActive(false);
    // The answers that only ask are short; the loss has a line for the respawns left, the win
    // one for what the stage brought.
    constexpr float Short = 420, WithLine = 520;
    // The win panel counts what collecting brings home, each figure beside its picture.
    GameObject* win = MakePanel(answers, "PanelWin", "Victory!", WithLine);
    controls->TextWinItems = UIBuild::Amount(
        win, "TextWinItems", Layout::At(-315, 30, 180, 60), "hud/button/BtnInventory", "", 34);
    controls->TextWinGold
        = UIBuild::Amount(win, "TextWinGold", Layout::At(-105, 30, 180, 60), "hud/icon/gold", "", 34);
    controls->TextWinRuneUpg = UIBuild::Amount(
        win, "TextWinRuneUpg", Layout::At(105, 30, 180, 60), "hud/icon/runeUpgrade", "", 34);
    controls->TextWinSpare
        = UIBuild::Amount(win, "TextWinSpare", Layout::At(315, 30, 180, 60), "hud/icon/spareParts", "", 34);
    MakeButton(win, "ButtonCollect", Layout::At(0, ButtonRow(WithLine), 360, 110), "Collect",
        [] { GameManager::LoadSceneHub(true); });
    controls->PanelWin = win;
    GameObject* next = MakePanel(answers, "PanelNextStage", "Arena stage cleared", Short);
    MakeButton(next, "ButtonNext", Layout::At(-200, ButtonRow(Short), 340, 110), "Next stage",
        [controls] { controls->NextStageArena(); });
    MakeButton(next, "ButtonExit", Layout::At(200, ButtonRow(Short), 340, 110), "Exit",
        [] { GameManager::ExitBattle(); });
    controls->PanelNextStage = next;
    GameObject* lose = MakePanel(answers, "PanelLose", "You died", WithLine);
    controls->textRespawnLeft = Label(lose, "TextRespawnLeft", Layout::At(0, 30, 700, 60), "", 36);
    controls->btnRespawn
        = MakeButton(lose, "ButtonRespawn", Layout::At(-200, ButtonRow(WithLine), 340, 110), "Respawn", [] {
              if (GameManager::instance)
                  GameManager::instance->Respawn();
          });
    MakeButton(lose, "ButtonExit", Layout::At(200, ButtonRow(WithLine), 340, 110), "Exit",
        [] { GameManager::ExitBattle(); });
    controls->PanelLose = lose;
    GameObject* exitPanel = MakePanel(answers, "PanelExit", "Leave the stage?", Short);
    MakeButton(exitPanel, "ButtonYes", Layout::At(-200, ButtonRow(Short), 340, 110), "Leave",
        [] { GameManager::ExitBattle(); });
    MakeButton(exitPanel, "ButtonNo", Layout::At(200, ButtonRow(Short), 340, 110), "Stay",
        [exitPanel] { exitPanel->SetActive(false); });
    controls->exitPanel = exitPanel;
    GameObject* loot = MakePanel(answers, "PanelItemsRec", "Loot");
    controls->TextItemsRec
        = Label(loot, "TextItemsRec", Layout::At(0, 30, 800, 270), "", 28, TextAnchor::UpperLeft);
    // Each total of the run beside the picture of what it counts.
    controls->TextGold
        = UIBuild::Amount(loot, "TextGold", Layout::At(-250, -150, 200, 50), "hud/icon/gold", "", 30);
    controls->TextRuneUpg
        = UIBuild::Amount(loot, "TextRuneUpg", Layout::At(0, -150, 200, 50), "hud/icon/runeUpgrade", "", 30);
    controls->TextSpare
        = UIBuild::Amount(loot, "TextSpare", Layout::At(250, -150, 200, 50), "hud/icon/spareParts", "", 30);
    MakeButton(
        loot, "ButtonClose", Layout::At(0, -240, 300, 90), "Close", [loot] { loot->SetActive(false); });
    controls->PanelItemsRec = loot;

    GameObject* controlsCanvas = BattleScreen::LayerCanvas(UILayer::Controls);
    GameObject* joystick = BuildJoystick(controlsCanvas);
    GameObject* switcher = GameObject::Create("JoystickActive");
    switcher->AddComponent<JoystickActive>()->joystick = joystick;
    BuildAttackBar(controlsCanvas);
    Wiring::Check("CharacterControls",
        { { "sliderEnemyCount", controls->sliderEnemyCount }, { "textPercent", controls->textPercent },
            { "textLvl", controls->textLvl }, { "buttonExit", controls->buttonExit },
            { "buttonExitIcon[0]", controls->buttonExitIcon[0] },
            { "buttonExitIcon[1]", controls->buttonExitIcon[1] },
            { "btnExitNormal", controls->btnExitNormal }, { "btnExitArena", controls->btnExitArena },
            { "PanelWin", controls->PanelWin }, { "PanelNextStage", controls->PanelNextStage },
            { "textRespawnLeft", controls->textRespawnLeft }, { "btnRespawn", controls->btnRespawn },
            { "PanelLose", controls->PanelLose }, { "exitPanel", controls->exitPanel },
            { "TextItemsRec", controls->TextItemsRec }, { "TextGold", controls->TextGold },
            { "TextRuneUpg", controls->TextRuneUpg }, { "TextSpare", controls->TextSpare },
            { "PanelItemsRec", controls->PanelItemsRec } });
    controlsObject->SetActive(true);
}

void BattleContent::ConnectPotionButton()
{
    CharacterControls* controls = CharacterControls::instance;
    GameObject* button = GameObject::Find("BtnPotion");
    if (!controls || !button) {
        Log::Error("BattleContent: the stage has no {}; the potion button is not shown",
            controls ? "BtnPotion" : "stage controller");
        return;
    }
    controls->healthPotionButton = button;
}
