#pragma once

#include "platform/Component.h"
#include "platform/Prefabs.h"

// The scene flow, present in the hub and the battle scenes on the object named "Manager": it
// saves the store periodically, starts battles and returns to the hub, crediting the stage loot
// ledger. It drives the subsystems below it; the numbers of the run it sets live in GameState.
class GameManager : public Component {
    struct Statics {
        GameManager* instance { nullptr };
        bool AutoLogin { false };
    };
    static Statics statics;
    static const bool resetRegistered;

public:
    static inline GameManager*& instance = statics.instance;
    // The automatic account sign-in has been tried in this process.
    static inline bool& AutoLogin = statics.AutoLogin;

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

private:
    static void CreditLedger(bool arenaLevels);
};
