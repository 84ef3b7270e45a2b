#pragma once

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Math.h"

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

class CharacterControls;
class CombatUnit;
class GameObject;

// The bot's hands in a battle stage: one finger on the joystick knob, the other on the attack
// bar. Each frame it picks what to go for (the nearest enemy, then loot, then the portal), finds
// a way there over the dungeon's floor cells and drags the knob towards the next cell; near an
// enemy it faces it and presses the attack and skill buttons. It plays only through input; what
// the stage holds it reads from the stage's registers (the stage controller's enemies, the
// pickups' own lists), never by walking the stage's objects. The autoplay, the scenario tests
// and the stage benchmark all play with it.
class BattlePilot {
public:
    enum class Goal { Nothing, Enemy, Loot, Portal };

    // Forgets the last stage's map and finger.
    void Reset();
    // One frame of play; returns what the pilot is going for.
    Goal Step(float now);
    // Lifts the finger off the joystick (panels open, stage over).
    void Release();
    // Whether the pilot has stood in the portal.
    bool InPortal() const;
    // Seconds of game time in which the hero has not come closer to what it goes for.
    float StuckSeconds(float now) const { return now - lastCloser; }

    static CombatUnit* Hero();
    // What the pilot is doing, for the bot's reason when it gives up.
    std::string Describe() const;

    // Presses of the basic attack that landed, and the skill ids of the skill buttons pressed,
    // since the last Reset.
    int attacks { 0 };
    std::set<int> skillsUsed;

private:
    using Cell = std::pair<int, int>;

    void LearnMap();
    Cell CellOf(Vector2 world) const;
    Vector2 WorldOf(Cell c) const;
    bool Walkable(Cell c) const;
    Cell Nearest(Cell c) const;
    // The next point to walk to on the way to a target, or the target itself when nearby.
    Vector2 Waypoint(Vector2 from, Vector2 to);
    void Drag(Vector2 direction);
    void Attack(float now);
    // The nearest enemy still alive that the pilot has not given up on, or null.
    CombatUnit* NearestEnemy(Vector2 from, const CharacterControls& controls) const;
    std::optional<Vector2> NearestLoot(Vector2 from) const;

    // The joystick's ring, looked up by name at most a few times a second while it is missing:
    // a lookup by name walks every object of the stage.
    void FindRing(float now);
    float lastRingLookup { -1 };
    Ref<GameObject> ring;
    float lastPotion { -1 };

    bool mapKnown { false };
    // Floor cells of the layout, row by row from (gridX, gridY); the search's links beside it.
    std::vector<unsigned char> floor;
    std::vector<int> cameFrom;
    std::vector<int> open;
    int gridX { 0 };
    int gridY { 0 };
    int gridW { 0 };
    int gridH { 0 };
    size_t Index(Cell c) const;
    Vector2 origin {};
    float cellSize { 1 };
    std::vector<Cell> path;
    Cell pathGoal { 0, 0 };
    float lastPlan { -1 };

    // Loot the hero could not get at (behind a wall, or it would not open): left alone.
    std::vector<Vector2> givenUp;
    bool GivenUp(Vector2 p) const;
    // Loot goals take this long at most before the pilot turns to the next one.
    Vector2 lootTarget {};
    float lootSince { 0 };

    bool fingerDown { false };
    Vector2 fingerOrigin {};
    float lastAttack { -1 };
    float lastSkill { -1 };
    int nextSkill { 0 };
    float bestDistance { 1e9f };
    float lastCloser { 0 };
    // An enemy the hero has fought this long without hurting it is left alone (it stands where
    // the facing boxes do not reach).
    std::vector<const void*> ignored;
    float engagedSince { 0 };
    float engagedHealth { 0 };
    Vector2 lastMe {};
    Vector2 lastTarget {};
    Goal goal { Goal::Nothing };
    const void* goalObject { nullptr };
};
