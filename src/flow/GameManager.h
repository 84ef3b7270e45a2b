#pragma once

#include "platform/Component.h"
#include "platform/Prefabs.h"

#include <array>
#include <string>

// Present in the hub and the battle scenes on the object named "Manager". Holds the game-wide
// state that several parts share, saves the store periodically, starts battles and returns to
// the hub, crediting the stage loot ledger.
class GameManager : public Component {
public:
    static GameManager* instance;
    // The current or last selected stage level; stored as "lvlGeneral".
    static int lvlGeneral;
    // The highest unlocked stage level; stored as "lvlMax".
    static int lvlMax;
    static int respawnCount;
    static bool testMode;
    // The next game manager to be created performs the first-entry set-up.
    static bool isFirstEnter;
    // Rune switches chosen for the next normal stage: 0 rare, 1 epic, 2 legendary.
    static std::array<bool, 3> isActiveRune;
    static bool arena;
    // Item level used when arena loot is credited.
    static int lvlArmor;
    // Best arena level; stored as "recordLvlArena".
    static int recordLvlArena;
    static int curLvlArena;
    // The automatic account sign-in has been tried in this process.
    static bool AutoLogin;

    // Seconds the return to the hub waits for the cloud upload of a completed stage.
    static constexpr float CloudUploadTimeout = 15;
    static constexpr float FirstSaveDelay = 3;
    static constexpr float SavePeriod = 6;

    // The player unit's template, set in the scene.
    PrefabRef playerPrefab;

    void Awake() override;
    void OnDestroy() override;

    void SaveGame();
    // Revives the player where it died, within the respawn limits of the stage.
    void Respawn();

    static void StartBattle(bool isArena);
    static void ExitBattle();
    static void LoadSceneHub(bool complete);
    static void CollectEndExitArena();

    // The fixed end-of-stage reward of the current stage level.
    static void ArmorFinal();
    // Length of the level suffix "[n]" of item names.
    static int GetMinLength(int lvl);
    static std::string GetNameScene();

private:
    static void CreditLedger(bool arenaLevels);
};
