#pragma once

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Prefabs.h"

#include <string>

class DungeonBuilder;
class GameObject;

// Decides what a battle stage holds: a visual theme, the room count and the numbers of chests,
// barrels, crystals, coins and enemies from the stage level (or the arena), then has the
// builder build it. Later it opens the exit portal and drops the final chest.
class StagePopulator : public Component {
public:
    static constexpr int kThemeCount = 6;
    static constexpr float kPortalDepth = -3.f;
    static constexpr float kFinalChestDrop = 10.f;

private:
    struct Statics {
        StagePopulator* instance { nullptr };
    };
    static Statics statics;
    static const bool resetRegistered;

public:
    static inline StagePopulator*& instance = statics.instance;

    Ref<DungeonBuilder> dungeonBuilder;
    PrefabRef chest;
    PrefabRef animBarrel;
    PrefabRef crystal;
    PrefabRef coin;
    PrefabRef snow;
    PrefabRef goblinObj;
    Ref<GameObject> _goblinChoose;
    PrefabRef portal;
    Ref<GameObject> portalPoint;

    PrefabRef tile, wall, wall1, corner;
    PrefabRef tileBlue, wallBlue, wall1Blue, cornerBlue;
    PrefabRef tileStone, wallStone, wall1Stone, cornerStone;
    PrefabRef wallWood, cornerWood;
    PrefabRef wallDirt;
    PrefabRef tileGreen, wallGreen, wall1Green, cornerGreen;

    // What the last dungeonStarter chose, for the preview tool and the tests.
    int theme { -1 };
    int stageFactor { 0 };
    int enemyCount { 0 };

    void Awake() override;
    void OnDestroy() override;
    void Update() override;

    void dungeonStarter();
    // A random enemy at the position, one that does not count for the stage. Returns it.
    GameObject* SpawnGoblin(Vector3 position);
    GameObject* SetPortal();
    GameObject* SpawnChest();

    // Sets the builder's tile templates for a theme (0 to 5).
    void ApplyTheme(int which);
    // The stage factor c for the current stage level or the arena.
    static int StageFactor(bool arena, int level);

private:
    // Spawn options the scene gave the builder; the ones appended for a stage come after.
    size_t sceneOptions { 0 };
    bool sceneOptionsKnown { false };
};
