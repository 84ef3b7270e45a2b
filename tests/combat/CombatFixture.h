#pragma once

// A small battle built by hand for the combat rules: a stage controller, the skill manager with
// its own spell templates, a player and enemies with rigs (the game's clip timings), bodies and
// contact triggers.
#include "EngineTest.h"

#include "combat/ActiveSpellManager.h"
#include "combat/CombatUnit.h"
#include "core/Tutorial.h"
#include "dungeon/CharacterControls.h"
#include "flow/GameManager.h"

#include "platform/CharacterRig.h"
#include "platform/GameObject.h"
#include "platform/Physics2D.h"
#include "platform/Prefabs.h"

#include <string>
#include <vector>

class CombatFixture : public EngineTest {
protected:
    static constexpr float Frame = 1.f / 60.f;
    // A frame that holds exactly one fixed step.
    static constexpr float Step = 0.02f;

    void SetUp() override;

    CharacterControls* MakeControls();
    // The manager with test spell templates of the given trigger radius.
    ActiveSpellManager* MakeManager(float spellRadius = 1.5f);
    CombatUnit* MakePlayer(ClassChar cls, Vector3 at = {});
    CombatUnit* MakeEnemy(Vector3 at, ClassChar cls = Warrior);
    // A unit alone (no rig, no colliders), for the damage and statistics rules.
    CombatUnit* Bare(bool player);

    CharacterControls* controls { nullptr };
    ActiveSpellManager* manager { nullptr };
    int enemyCount { 0 };
};
