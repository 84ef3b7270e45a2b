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
    std::map<std::string, std::pair<float, float>> clips;
    std::vector<Enemy> enemies;
    std::map<std::string, Spell> spells;
    std::vector<float> bolts { 0.3f, 0.35f, 0.4f };

    // Gives a rig the clip timings: the one place the game's rigs get them from.
    void ApplyClips(CharacterRig& rig) const;

    // Parses the text of data/battle.json into `out`; false with a message naming the key when
    // the text does not read. `out` is left as it was on failure.
    static bool FromJson(std::string_view text, BattleData& out, std::string& error);
    // The game's data (the embedded file), parsed once; the defaults (and a log line) if it
    // does not read.
    static const BattleData& Main();
};
