#pragma once

#include "platform/Math.h"

class CombatUnit;

// What the units and the skills tell and ask the stage they fight on. The stage controller of
// the battle scene (dungeon/CharacterControls) implements it and is the current stage while it
// exists; without one (the hub, a unit on its own) the units fight alone.
class BattleStage {
    struct Statics {
        BattleStage* current { nullptr };
    };
    static Statics statics;
    static const bool resetRegistered;

public:
    static inline BattleStage*& current = statics.current;

    virtual ~BattleStage() = default;

    // The player unit the stage steers; after a death it may be the body until a respawn.
    virtual CombatUnit* PlayerUnit() = 0;
    // An enemy that counts for the stage clear has woken.
    virtual void EnemyAppeared(CombatUnit& enemy) = 0;
    // An enemy has died where it stands: it no longer counts, and the final chest would fall here.
    virtual void EnemyDied(CombatUnit& enemy, Vector3 at) = 0;
    // The player unit has died: the loss panel opens.
    virtual void PlayerDied() = 0;
    // A unit's object is gone.
    virtual void UnitGone(CombatUnit& unit) = 0;
    // The player's movement speed, which the sprint skill raises for a while.
    virtual int& PlayerSpeed() = 0;
    // The whole stage is shown (the map view): the units show their marks instead of their bars.
    virtual bool MapView() const = 0;
};
