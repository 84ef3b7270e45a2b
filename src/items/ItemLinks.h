#pragma once

#include "platform/Math.h"

#include <array>
#include <functional>
#include <optional>
#include <string>

class GameObject;

// What the items need from the combat unit and the skills: the rig, the class, the health and
// the main stats. The content wires these at start-up; until it does, each falls back to a
// plain record kept here (a bare rig, full health, the main stats), so the items can be built
// and tested on their own.
class ItemLinks {
public:
    // The rig's equipment slots as the equipment store uses them.
    enum class RigSlot { Helmet, Armor, Shield, MeleeWeapon1H, Bow };

    // Puts an item (by its rig identifier) on a slot of the unit's rig; an empty identifier
    // removes what the slot holds. Returns false for a unit it does not know, which then gets
    // the plain record.
    static inline std::function<bool(GameObject& unit, RigSlot slot, const std::string& id)> equipRig;
    // Sets the unit's class (ClassChar: 0 Warrior, 1 Mage, 2 Archer); false as above.
    static inline std::function<bool(GameObject& unit, int classChar)> setClass;
    // Gives the unit's arrow the sprite of its bow.
    static inline std::function<void(GameObject& unit, const std::string& bowId)> setArrow;
    // ActiveSpellManager.SetLoadStats: adds to the main stats, refreshes passives and saves.
    static inline std::function<void(float damage, float def, float agility, float intellect)> setLoadStats;
    // Sets the four main stats to 0.
    static inline std::function<void()> resetMainStats;
    // The four main stats: damage, defence, agility, intelligence.
    static inline std::function<std::array<float, 4>()> mainStats;
    // The unit's current and maximum health, and a change of the current one; nothing (false)
    // for a unit they do not know.
    static inline std::function<std::optional<float>(GameObject& unit)> curHealth;
    static inline std::function<std::optional<float>(GameObject& unit)> startHealth;
    static inline std::function<bool(GameObject& unit, float delta)> heal;

    static void EquipRig(GameObject* unit, RigSlot slot, const std::string& id);
    static void SetClass(GameObject* unit, int classChar);
    static void SetArrow(GameObject* unit, const std::string& bowId);
    static void SetLoadStats(float damage, float def, float agility, float intellect);
    static void ResetMainStats();
    static std::array<float, 4> MainStats();
    static float CurHealth(GameObject* unit);
    static float StartHealth(GameObject* unit);
    static void Heal(GameObject* unit, float delta);

    // The fallback rig of a unit without a wired one: what each slot holds, by unit.
    static std::string RigItem(GameObject* unit, RigSlot slot);
    static int ClassOf(GameObject* unit);
};
