/*
 * Steers a hero one frame at a time, acting on the game only through joystick pushes and taps on
 * buttons. Reset collects the floor cells of the loaded stage and has to run before the first
 * Play, which then picks a target and either strikes it or follows a breadth-first path over those
 * cells. The path and its countdown live from frame to frame, so the search is not repeated on
 * each one while a path is held. The attack counters are for the caller to read and add up across
 * resets.
 */
#pragma once

// Plays a battle stage the way a player would, for the battle scenario and the stage benchmark:
// finds the nearest counted enemy, walks to it along the floor by pushing the joystick, turns to
// it and presses the attack bar.
#include "combat/ActiveSpellManager.h"
#include "combat/AttackButtons.h"
#include "combat/CombatUnit.h"
#include "content/battle/JoystickWidget.h"
#include "dungeon/CharacterControls.h"

#include "platform/GameObject.h"
#include "platform/UI.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <set>
#include <utility>
#include <vector>

class BattleBot {
public:
    using Cell = std::pair<int, int>;

    // Call it again for each new stage: the cells come from the objects tagged as floor at this
    // moment. The attack counters are left alone.
    void Reset()
    {
        floor.clear();
        for (GameObject* t : GameObject::FindGameObjectsWithTag("Floor")) {
            const Vector3 p = t->transform().position();
            // Rounding to the nearest whole number puts a tile at 2.98 into cell 3, so small
            // offsets don't leave holes in the grid.
            floor.insert({ static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)) });
        }
        path.clear();
        repath = 0;
    }

    // One frame of play; returns false when there is nothing to fight.
    bool Play()
    {
        CharacterControls* controls = CharacterControls::instance;
        JoystickWidget* stick = GameObject::FindObjectOfType<JoystickWidget>();
        if (!controls || !stick)
            return false;
        CombatUnit* player = controls->Character;
        if (!player || player->curHealth <= 0) {
            // The stick is let go on the way out, so the last push does not outlive the fight.
            stick->Release();
            return false;
        }
        CombatUnit* target = Nearest(controls->Chars, player);
        if (!target) {
            stick->Release();
            return false;
        }
        const Vector2 me = player->transform().position().xy();
        const Vector2 to = target->transform().position().xy() - me;
        const bool inContact = std::any_of(player->Enemies.begin(), player->Enemies.end(),
            [&](const Ref<CombatUnit>& e) { return e == target; });
        // Neighbouring cells are 1 apart and diagonal ones about 1.41, so 1.1 accepts a target
        // straight beside the hero but not one across a corner.
        if (to.magnitude() < 1.1f) {
            // Face it: one short push in its main direction, then stand and strike.
            if (!inContact) {
                // Only the larger axis is kept: an offset of (0.4, -0.9) gives (0, -1). A tie goes
                // to the vertical.
                const Vector2 face = std::fabs(to.x) > std::fabs(to.y) ? Vector2 { to.x > 0 ? 1.f : -1.f, 0 }
                                                                       : Vector2 { 0, to.y > 0 ? 1.f : -1.f };
                stick->Push(face * 0.9f);
            } else {
                stick->Release();
                Attack();
            }
            return true;
        }
        // Searches on the first walking frame, then every 15th, as the target may move; an empty
        // path brings the next search forward to the next frame.
        if (--repath <= 0 || path.empty()) {
            path = FindPath(me, target->transform().position().xy());
            repath = 15;
        }
        // Cells already reached are dropped, several in one frame if need be; otherwise the hero
        // would turn back to a cell behind him.
        while (!path.empty()
            && (Vector2 { static_cast<float>(path.front().first), static_cast<float>(path.front().second) }
                   - me)
                    .magnitude()
                < 0.3f)
            path.pop_front();
        // With no path, because the goal is unreachable or in the hero's own cell, he heads
        // straight for the target.
        Vector2 aim = target->transform().position().xy();
        if (!path.empty())
            aim = { static_cast<float>(path.front().first), static_cast<float>(path.front().second) };
        const Vector2 d = (aim - me).normalized();
        stick->Push(d * 0.95f);
        // Within 3 units he strikes while still walking.
        if (to.magnitude() < 3)
            Attack();
        return true;
    }

    int attacks { 0 };
    std::set<int> skillsUsed;

private:
    static CombatUnit* Nearest(const std::vector<CombatUnit*>& units, CombatUnit* player)
    {
        CombatUnit* best = nullptr;
        float bestD = 1e9f;
        for (CombatUnit* u : units) {
            if (!u || u->curHealth <= 0)
                continue;
            const float d = Vector3::Distance(u->transform().position(), player->transform().position());
            // Strictly less, so of two equally near units the earlier in the list wins.
            if (d < bestD) {
                bestD = d;
                best = u;
            }
        }
        return best;
    }

    // Makes at most one successful tap per call: the four skills first, in bar order, then the
    // basic attack.
    void Attack()
    {
        AttackButtons* bar = AttackButtons::instance;
        if (!bar)
            return;
        for (int k = 0; k < 4; ++k) {
            Image* img = bar->specialAttack[static_cast<size_t>(k)];
            Button* b = img ? img->gameObject()->GetComponent<Button>() : nullptr;
            // The tap stands last in the condition because it acts; it happens only once the
            // button is pressable, its image is full and no action is running.
            if (b && b->IsPressable() && img->fillAmount >= 1 && !ActiveSpellManager::isInAction
                && EventSystem::Tap(b->gameObject())) {
                // Button k belongs to skill slot k + 1, so slot 0 is not recorded here.
                skillsUsed.insert(ActiveSpellManager::skillId[static_cast<size_t>(k + 1)]);
                return;
            }
        }
        Button* basic
            = bar->defaultAttackBG ? bar->defaultAttackBG->gameObject()->GetComponent<Button>() : nullptr;
        if (basic && basic->IsPressable() && !ActiveSpellManager::isInAction
            && EventSystem::Tap(basic->gameObject()))
            ++attacks;
    }

    // Gives the cells after the start up to the goal: from (0.2, 0) to (2, 0.1) it returns (1, 0),
    // (2, 0). The result is empty both when the goal can't be reached and when it is the start
    // cell.
    std::deque<Cell> FindPath(Vector2 from, Vector2 to) const
    {
        const Cell start { static_cast<int>(std::lround(from.x)), static_cast<int>(std::lround(from.y)) };
        const Cell goal { static_cast<int>(std::lround(to.x)), static_cast<int>(std::lround(to.y)) };
        std::map<Cell, Cell> came;
        std::deque<Cell> open { start };
        // The start is its own parent, which marks it as visited even if it is not a floor cell.
        came[start] = start;
        while (!open.empty()) {
            const Cell c = open.front();
            open.pop_front();
            if (c == goal)
                break;
            const Cell next[4] = { { c.first + 1, c.second }, { c.first - 1, c.second },
                { c.first, c.second + 1 }, { c.first, c.second - 1 } };
            // The parent map doubles as the visited set, so each cell is queued once and keeps its
            // shortest way back.
            for (const Cell& n : next)
                if (floor.count(n) && !came.count(n)) {
                    came[n] = c;
                    open.push_back(n);
                }
        }
        std::deque<Cell> out;
        if (!came.count(goal))
            return out;
        for (Cell c = goal; c != start; c = came[c])
            out.push_front(c);
        return out;
    }

    std::set<Cell> floor;
    std::deque<Cell> path;
    int repath { 0 };
};
