#pragma once

#include "platform/Math.h"

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CharacterRig;

// The battle numbers of data/battle.json: the player and camera settings, clip timings, the
// enemy kinds and the spell templates' triggers. Every field has the game's default, so a
// missing key keeps it; a key of the wrong kind is an error that names the file and the key.
//
// Keys: player {movementSpeed (whole units/s), startPlusHealthEquip (health on top of the base
// 100), facingBox [w, h] of each facing box, facingReach (its distance from the centre),
// bodyRadius (the solid body against walls)}; camera {orthographicSize, offset [look-ahead x,
// height y], damping, panSpeed}; arrowSpeed (divisor of an arrow's step per frame, above 0);
// clips {action name: [length s, event time s]}, the only clip timings of the game's rigs;
// enemies [{name, class "Warrior" | "Mage" | "Archer" (both required), armor, cd (attack
// cooldown s, 0 keeps the template's), twoHanded, contact [w, h] of the contact trigger, color
// "#RRGGBB"}]; spells {template name: {radius of its trigger, isAction (moves each frame),
// timeAlive (s, 0 means 2)}}; bolts [three radii of the enemy bolts].
struct BattleData {
    struct Enemy {
        std::string name;
        int classChar { 0 };
        float armor { 0 };
        float cd { 0 };
        bool twoHanded { false };
        Vector2 contact { 1.1f, 1.1f };
        std::string color { "#FFFFFF" };
    };
    struct Spell {
        float radius { 1 };
        bool isAction { false };
        float timeAlive { 0 };
    };

    int movementSpeed { 5 };
    float startPlusHealthEquip { 20 };
    Vector2 facingBox { 1.3f, 1.3f };
    float facingReach { 0.75f };
    float bodyRadius { 0.35f };
    float cameraSize { 6 };
    Vector2 cameraOffset { 1.5f, 0.5f };
    float cameraDamping { 3 };
    float cameraPanSpeed { 5 };
    float arrowSpeed { 3.5f };
    float heroMass { 8 };
    float enemyGap { 0.1f };
    std::map<std::string, std::pair<float, float>> clips;
    std::vector<Enemy> enemies;
    std::map<std::string, Spell> spells;
    std::vector<float> bolts { 0.3f, 0.35f, 0.4f };

    // Gives a rig the clip timings: the one place the game's rigs get them from.
    void ApplyClips(CharacterRig& rig) const;

    // Parses the text of data/battle.json into `out`; false with "<file>: <key path>: <what is
    // wrong>" in `error` when the text does not read. `out` is left as it was on failure.
    static bool FromJson(std::string_view text, BattleData& out, std::string& error);
    // The game's data (the embedded file), parsed once; the defaults (and a log line) if it
    // does not read.
    static const BattleData& Main();
};
