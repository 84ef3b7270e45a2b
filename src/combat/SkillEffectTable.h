#pragma once

#include "platform/Math.h"

#include <cstdint>
#include <string>
#include <vector>

class ActiveSpellManager;
class CharacterRig;
class CombatUnit;
enum ClassChar : int32_t;

// What each skill does, by class: the motion the player's rig plays when the button is pressed,
// and the effect applied at that motion's hit frame. One row per skill id; a class without an
// effect does nothing at the hit frame. The skill manager gathers a cast (its power, the shot
// origins, the contacts) and looks the skill up here.
class SkillEffectTable {
public:
    // One cast at its hit frame.
    struct Cast {
        ActiveSpellManager& manager;
        CombatUnit& player;
        int id { 0 };
        // The skill's power at this moment.
        float power { 0 };
        // The shot origin of the player's facing, and its cast point.
        Vector3 origin {};
        Vector3 castPoint {};
        // The player's contacts that still exist.
        std::vector<CombatUnit*> contacts;
    };
    using Effect = void (*)(Cast&);

    // The rig motion of a cast; Instant skills play none and take effect when pressed.
    enum class Motion { Instant, Slash, Jab, Stab, Shot };

    // The effect of a skill for a class; nullptr when there is none (or no such skill).
    static Effect For(int id, ClassChar cls);
    // The motion a class plays for a skill: an Archer's, or the melee one for the others.
    static Motion MotionFor(int id, ClassChar cls);
    // The rig's action name of a motion: a slash is two-handed with a two-handed weapon.
    static const char* ActionOf(Motion motion, const CharacterRig& rig);
    // Applies the cast's effect for the player's class.
    static void Apply(Cast& cast);
};
