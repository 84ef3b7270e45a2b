#pragma once

#include "platform/Math.h"

#include <functional>

class GameObject;

// What the dungeon needs from classes of other folders that it does not include: the combat
// unit's boss and barrel-enemy flags and the final chest. The game wires these once at
// start-up; until it does, each falls back to a harmless default (nothing marked, the chest at
// the origin), so the dungeon can be built and tested on its own.
class DungeonLinks {
public:
    // Sets isBoss on the object's combat unit.
    static inline std::function<void(GameObject&)> markBoss;
    // Sets isSpawn on the object's combat unit.
    static inline std::function<void(GameObject&)> markSpawn;
    // ChestScript.finalChestCoord: where the last enemy died.
    static inline std::function<Vector3()> finalChestCoord;
    // Sets finalChest on the chest object's ChestScript.
    static inline std::function<void(GameObject&)> makeFinalChest;

    static void MarkBoss(GameObject& unit)
    {
        if (markBoss)
            markBoss(unit);
    }
    static void MarkSpawn(GameObject& unit)
    {
        if (markSpawn)
            markSpawn(unit);
    }
    // A copy of every link, for code that replaces them for a while (tests) and puts the game's
    // wiring back afterwards.
    struct Snapshot {
        std::function<void(GameObject&)> boss { markBoss };
        std::function<void(GameObject&)> spawn { markSpawn };
        std::function<Vector3()> chestCoord { finalChestCoord };
        std::function<void(GameObject&)> finalChest { makeFinalChest };
        void Restore() const
        {
            markBoss = boss;
            markSpawn = spawn;
            finalChestCoord = chestCoord;
            makeFinalChest = finalChest;
        }
    };

    static Vector3 FinalChestCoord() { return finalChestCoord ? finalChestCoord() : Vector3 {}; }
    static void MakeFinalChest(GameObject& chest)
    {
        if (makeFinalChest)
            makeFinalChest(chest);
    }
};
