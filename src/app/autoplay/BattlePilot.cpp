#include "app/autoplay/BattlePilot.h"

#include "combat/ActiveSpellManager.h"
#include "combat/AttackButtons.h"
#include "combat/CombatUnit.h"
#include "core/GameState.h"
#include "dungeon/BarrelScript.h"
#include "dungeon/CharacterControls.h"
#include "dungeon/ChestScript.h"
#include "dungeon/CoinScript.h"
#include "dungeon/Dungeon.h"
#include "dungeon/DungeonBuilder.h"
#include "dungeon/JstPos.h"
#include "dungeon/MapTile.h"
#include "dungeon/PortalScript.h"
#include "dungeon/StagePopulator.h"

#include "platform/GameObject.h"
#include "platform/UI.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {
// The joystick finger's pointer id: taps use their own, so the knob stays held while they land.
constexpr int JoystickFinger = 1;
// Within this distance the hero swings at an enemy; a facing box reaches about this far.
constexpr float StrikeReach = 1.3f;
// Closer than this to a loot object or the portal counts as being on it.
constexpr float OnTop = 0.25f;
// Seconds between presses of the basic attack and of a skill: a thumb has its own pace.
constexpr float AttackGap = 0.12f;
constexpr float SkillGap = 0.5f;
// Below this share of its health the hero drinks a potion, at most once in PotionGap seconds.
constexpr float PotionAt = 0.4f;
constexpr float PotionGap = 2;
// Seconds the hero fights one enemy without hurting it before it turns to another.
constexpr float EnemyPatience = 30;
// Seconds the pilot goes for one piece of loot before it leaves it where it lies.
constexpr float LootPatience = 20;

Vector2 Flat(const Vector3& v)
{
    return { v.x, v.y };
}

// Screen size of a widget's rectangle, through its canvas.
Vector2 ScreenSize(GameObject* widget)
{
    auto* rt = widget ? widget->GetComponent<RectTransform>() : nullptr;
    Canvas* canvas = rt ? rt->GetCanvas() : nullptr;
    if (!rt || !canvas)
        return { 0, 0 };
    Rect r = rt->CanvasRect();
    Vector2 a = canvas->CanvasToScreen({ r.x, r.y });
    Vector2 b = canvas->CanvasToScreen({ r.x + r.width, r.y + r.height });
    return { std::fabs(b.x - a.x), std::fabs(b.y - a.y) };
}

bool Pressable(Image* image)
{
    if (!image || !image->gameObject()->activeInHierarchy() || image->fillAmount < 1)
        return false;
    auto* button = image->gameObject()->GetComponent<Button>();
    return button && button->isActiveAndEnabled() && button->interactable;
}
}

CombatUnit* BattlePilot::Hero()
{
    CharacterControls* controls = CharacterControls::instance;
    if (controls && controls->Character && controls->Character->alive())
        return controls->Character;
    CombatUnit* unit = CombatUnit::instance;
    return unit && unit->isPlayer && unit->alive() ? unit : nullptr;
}

void BattlePilot::Reset()
{
    Release();
    mapKnown = false;
    floor.clear();
    path.clear();
    lastPlan = -1;
    lastAttack = lastSkill = -1;
    nextSkill = 0;
    bestDistance = 1e9f;
    lastCloser = 0;
    goal = Goal::Nothing;
    goalObject = nullptr;
    givenUp.clear();
    ignored.clear();
    ring = nullptr;
    lastRingLookup = -1;
    lastPotion = -1;
    attacks = 0;
    skillsUsed.clear();
}

void BattlePilot::FindRing(float now)
{
    if (ring || (lastRingLookup >= 0 && now - lastRingLookup < 0.2f))
        return;
    lastRingLookup = now;
    ring = GameObject::Find("Joystick");
}

void BattlePilot::LearnMap()
{
    auto* builder = GameObject::FindObjectOfType<DungeonBuilder>();
    if (!builder || DungeonBuilder::Dungeon::map.empty())
        return;
    origin = Flat(builder->transform().position());
    cellSize = builder->tileScaling > 0 ? builder->tileScaling : 1;
    // A dense grid over the layout's bounds: the way is looked up every few frames.
    int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
    for (const MapTile& tile : DungeonBuilder::Dungeon::map) {
        minX = std::min(minX, tile.x);
        minY = std::min(minY, tile.y);
        maxX = std::max(maxX, tile.x);
        maxY = std::max(maxY, tile.y);
    }
    gridX = minX;
    gridY = minY;
    gridW = maxX - minX + 1;
    gridH = maxY - minY + 1;
    floor.assign(static_cast<size_t>(gridW) * static_cast<size_t>(gridH), 0);
    bool any = false;
    for (const MapTile& tile : DungeonBuilder::Dungeon::map)
        if (tile.type == MapTile::kFloor || tile.type == MapTile::kCorridorFloor || tile.isDoor) {
            floor[Index({ tile.x, tile.y })] = 1;
            any = true;
        }
    mapKnown = any;
}

BattlePilot::Cell BattlePilot::CellOf(Vector2 world) const
{
    return { static_cast<int>(std::lround((world.x - origin.x) / cellSize)),
        static_cast<int>(std::lround((world.y - origin.y) / cellSize)) };
}

Vector2 BattlePilot::WorldOf(Cell c) const
{
    return { origin.x + cellSize * static_cast<float>(c.first),
        origin.y + cellSize * static_cast<float>(c.second) };
}

size_t BattlePilot::Index(Cell c) const
{
    return static_cast<size_t>(c.second - gridY) * static_cast<size_t>(gridW)
        + static_cast<size_t>(c.first - gridX);
}

bool BattlePilot::Walkable(Cell c) const
{
    if (c.first < gridX || c.second < gridY || c.first >= gridX + gridW || c.second >= gridY + gridH)
        return false;
    return floor[Index(c)];
}

BattlePilot::Cell BattlePilot::Nearest(Cell c) const
{
    // Things stand by walls and the hero's centre may round onto a wall cell: the closest floor
    // cell within two steps stands in for them.
    if (Walkable(c))
        return c;
    for (int r = 1; r <= 2; ++r)
        for (int dx = -r; dx <= r; ++dx)
            for (int dy = -r; dy <= r; ++dy)
                if (Cell n { c.first + dx, c.second + dy }; Walkable(n))
                    return n;
    return c;
}

Vector2 BattlePilot::Waypoint(Vector2 from, Vector2 to)
{
    if (!mapKnown)
        LearnMap();
    Cell start = Nearest(CellOf(from));
    Cell end = Nearest(CellOf(to));
    if (!mapKnown || start == end || !Walkable(start) || !Walkable(end))
        return to;
    if (end != pathGoal || path.empty() || lastPlan < 0
        || std::find(path.begin(), path.end(), start) == path.end()) {
        // Breadth-first over the floor cells, four neighbours: corridors are one cell wide, so
        // a diagonal step would cut a wall corner. The target moves, so this runs every few
        // frames: cells are row-major indices, and the queue is a list read from the front that
        // keeps its memory between searches.
        constexpr int Unseen = -1;
        cameFrom.assign(floor.size(), Unseen);
        const int last = static_cast<int>(Index(end));
        const int first = static_cast<int>(Index(start));
        open.clear();
        open.push_back(first);
        cameFrom[static_cast<size_t>(first)] = first;
        auto reach = [this](int via, int n) {
            if (floor[static_cast<size_t>(n)] && cameFrom[static_cast<size_t>(n)] == Unseen) {
                cameFrom[static_cast<size_t>(n)] = via;
                open.push_back(n);
            }
        };
        for (size_t head = 0; head < open.size() && cameFrom[static_cast<size_t>(last)] == Unseen; ++head) {
            const int c = open[head];
            const int x = c % gridW;
            const int y = c / gridW;
            if (x + 1 < gridW)
                reach(c, c + 1);
            if (x > 0)
                reach(c, c - 1);
            if (y + 1 < gridH)
                reach(c, c + gridW);
            if (y > 0)
                reach(c, c - gridW);
        }
        path.clear();
        if (cameFrom[Index(end)] == Unseen)
            return to;
        for (Cell c = end; c != start;) {
            path.push_back(c);
            int previous = cameFrom[Index(c)];
            c = { gridX + previous % gridW, gridY + previous / gridW };
        }
        std::reverse(path.begin(), path.end());
        pathGoal = end;
        lastPlan = 0;
    }
    // Drop the cells already reached, then head for the farthest of the next few that lie on one
    // straight line, so the hero walks rooms in straight lines rather than cell by cell.
    auto here = std::find(path.begin(), path.end(), start);
    if (here != path.end())
        path.erase(path.begin(), here + 1);
    if (path.empty())
        return to;
    // The body is nearly as wide as a corridor: before heading along an axis, line up with the
    // middle of the cell on the other axis, or a wall corner stops the hero.
    Vector2 centre = WorldOf(start);
    bool alongY = path[0].first == start.first;
    float off = alongY ? from.x - centre.x : from.y - centre.y;
    if (std::fabs(off) > 0.12f)
        return alongY ? Vector2 { centre.x, from.y } : Vector2 { from.x, centre.y };
    size_t ahead = 0;
    while (ahead + 1 < path.size() && ahead < 3
        && (path[ahead + 1].first == start.first || path[ahead + 1].second == start.second))
        ++ahead;
    return path.size() == 1 ? to : WorldOf(path[ahead]);
}

void BattlePilot::Drag(Vector2 direction)
{
    // The joystick's ring on the battle canvas: a finger pressed on it and dragged moves the knob.
    GameObject* base = ring.get();
    if (!base || !base->activeInHierarchy()) {
        Release();
        return;
    }
    if (direction.sqrMagnitude() < 1e-6f) {
        Release();
        return;
    }
    if (!fingerDown) {
        fingerOrigin = EventSystem::ScreenCenter(base);
        // A panel over the joystick (a tour step) takes the press; the finger tries again later.
        bool onRing = false;
        for (GameObject* o = EventSystem::Raycast(fingerOrigin); o; o = o->parent())
            onRing = onRing || o == base;
        if (!onRing)
            return;
        EventSystem::Pointer(JoystickFinger, fingerOrigin, true);
        fingerDown = true;
    }
    // The knob travels about the size of its ring; a drag past it is held at the rim.
    Vector2 size = ScreenSize(base);
    float reach = std::max(20.f, 0.45f * std::max(size.x, size.y));
    // Screen y grows upwards like the world's.
    EventSystem::Pointer(JoystickFinger, fingerOrigin + direction.normalized() * reach, true);
}

void BattlePilot::Release()
{
    if (fingerDown)
        EventSystem::Pointer(JoystickFinger, fingerOrigin, false);
    fingerDown = false;
}

void BattlePilot::Attack(float now)
{
    AttackButtons* bar = AttackButtons::instance;
    if (!bar)
        return;
    if (now - lastSkill >= SkillGap) {
        for (int k = 0; k < 4; ++k) {
            int slot = (nextSkill + k) % 4;
            if (GameState::lvlMax < AttackButtons::lvlOpen[static_cast<size_t>(slot)])
                continue;
            Image* img = bar->specialAttack[static_cast<size_t>(slot)];
            if (Pressable(img) && EventSystem::Tap(img->gameObject())) {
                skillsUsed.insert(ActiveSpellManager::skillId[static_cast<size_t>(slot + 1)]);
                lastSkill = now;
                nextSkill = (slot + 1) % 4;
                return;
            }
        }
    }
    if (now - lastAttack >= AttackGap && Pressable(bar->defaultAttackBG)) {
        if (EventSystem::Tap(bar->defaultAttackBG->gameObject()))
            ++attacks;
        lastAttack = now;
    }
}

bool BattlePilot::GivenUp(Vector2 p) const
{
    for (Vector2 q : givenUp)
        if (Vector2::Distance(p, q) < 0.5f)
            return true;
    return false;
}

CombatUnit* BattlePilot::NearestEnemy(Vector2 from, const CharacterControls& controls) const
{
    // The counted enemies, and whatever a barrel let out.
    CombatUnit* enemy = nullptr;
    float enemyD = std::numeric_limits<float>::max();
    auto consider = [&](CombatUnit* unit, bool counted) {
        if (!unit->isActiveAndEnabled() || unit->isPlayer || !unit->alive()
            || std::find(ignored.begin(), ignored.end(), unit) != ignored.end())
            return;
        float d = Vector2::Distance(from, Flat(unit->transform().position()));
        // Stray enemies only matter when they come close.
        if (!counted && d > 4)
            return;
        if (d < enemyD) {
            enemyD = d;
            enemy = unit;
        }
    };
    for (CombatUnit* unit : controls.Chars)
        consider(unit, true);
    for (CombatUnit* unit : controls.Strays)
        consider(unit, false);
    return enemy;
}

std::optional<Vector2> BattlePilot::NearestLoot(Vector2 from) const
{
    std::optional<Vector2> best;
    float bestD = std::numeric_limits<float>::max();
    auto consider = [&](Vector2 p) {
        if (GivenUp(p))
            return;
        float d = Vector2::Distance(from, p);
        if (d < bestD) {
            bestD = d;
            best = p;
        }
    };
    for (ChestScript* chest : ChestScript::live)
        if (chest->isActiveAndEnabled() && !chest->isOpen && (!chest->finalChest || chest->isGrounded))
            consider(Flat(chest->transform().position()));
    for (BarrelScript* barrel : BarrelScript::live)
        if (barrel->isActiveAndEnabled() && !barrel->isOpen)
            consider(Flat(barrel->transform().position()));
    for (CoinScript* coin : CoinScript::live)
        if (coin->isActiveAndEnabled())
            consider(Flat(coin->transform().position()));
    return best;
}

BattlePilot::Goal BattlePilot::Step(float now)
{
    FindRing(now);
    CombatUnit* hero = Hero();
    CharacterControls* controls = CharacterControls::instance;
    if (!hero || !controls) {
        Release();
        return Goal::Nothing;
    }
    Vector2 me = Flat(hero->transform().position());
    // Low on health: a potion, if the bag has one (the button says how many).
    GameObject* potion = controls->healthPotionButton;
    if (hero->curHealth < PotionAt * hero->StartHealth && now - lastPotion > PotionGap && potion
        && potion->activeInHierarchy()) {
        lastPotion = now;
        EventSystem::Tap(potion);
    }

    CombatUnit* enemy = NearestEnemy(me, *controls);
    Goal next = Goal::Nothing;
    Vector2 target = me;
    const void* object = nullptr;
    if (enemy) {
        next = Goal::Enemy;
        target = Flat(enemy->transform().position());
        object = enemy;
    } else if (auto loot = NearestLoot(me)) {
        next = Goal::Loot;
        target = *loot;
        if (Vector2::Distance(target, lootTarget) > 0.5f) {
            lootTarget = target;
            lootSince = now;
        } else if (now - lootSince > LootPatience || StuckSeconds(now) > LootPatience) {
            givenUp.push_back(target);
        }
    } else if (!controls->Chars.empty()) {
        // Counted enemies are left that the pilot had given up on: try them again.
        ignored.clear();
    } else if (PortalScript::instance) {
        next = Goal::Portal;
        target = Flat(PortalScript::instance->transform().position());
    } else if (StagePopulator::instance && StagePopulator::instance->portalPoint) {
        // The portal opens a moment after the last kill, where its point stands.
        next = Goal::Portal;
        target = Flat(StagePopulator::instance->portalPoint->transform().position());
    }
    if (next != goal || object != goalObject
        || (next == Goal::Loot && Vector2::Distance(target, me) > bestDistance + 2)) {
        goal = next;
        goalObject = object;
        engagedSince = now;
        engagedHealth = enemy ? enemy->curHealth : 0;
        bestDistance = 1e9f;
        lastCloser = now;
    }
    lastMe = me;
    lastTarget = target;
    if (enemy && enemy->curHealth < engagedHealth) {
        engagedHealth = enemy->curHealth;
        engagedSince = now;
    } else if (enemy && now - engagedSince > EnemyPatience) {
        ignored.push_back(enemy);
    }
    float distance = Vector2::Distance(me, target);
    if (distance < bestDistance - 0.05f) {
        bestDistance = distance;
        lastCloser = now;
    }

    if (next == Goal::Nothing) {
        Release();
        return next;
    }
    if (next == Goal::Enemy && distance <= StrikeReach) {
        // Turn to the enemy with a short push of the stick, then strike; standing still while
        // swinging keeps the facing box on it.
        Vector2 to = target - me;
        // An enemy that takes no damage is not in the facing box: push into it to turn.
        bool missing = now - engagedSince > 8;
        if (missing && distance < 0.35f * StrikeReach) {
            // Standing on top of the enemy, the facing box points past it and pushing "into" it
            // has no direction: walk a slow circle off it until a swing lands again.
            float angle = now * 1.5f;
            Drag(Vector2 { std::cos(angle), std::sin(angle) });
        } else if (distance > 0.6f * StrikeReach || missing) {
            Drag(to);
        } else {
            Release();
        }
        Attack(now);
        lastCloser = now;
        return next;
    }
    if (next == Goal::Portal && PortalScript::isInPortal) {
        Release();
        return next;
    }
    if (next != Goal::Enemy && distance < OnTop) {
        Release();
        return next;
    }
    Vector2 way = Waypoint(me, target);
    Drag(way - me);
    return next;
}

std::string BattlePilot::Describe() const
{
    static const char* names[] = { "nothing", "an enemy", "loot", "the portal" };
    char text[160];
    std::snprintf(text, sizeof text, "going for %s at (%.1f, %.1f) from (%.1f, %.1f)",
        names[static_cast<int>(goal)], lastTarget.x, lastTarget.y, lastMe.x, lastMe.y);
    return text;
}

bool BattlePilot::InPortal() const
{
    return PortalScript::isInPortal;
}
