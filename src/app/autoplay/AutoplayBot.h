#pragma once

#include "app/autoplay/BattlePilot.h"
#include "app/autoplay/HubHands.h"
#include "platform/Component.h"

#include <array>
#include <cstdio>
#include <string>
#include <vector>

class GameObject;
class Tutorial;
class UIWindowAccount;

// What the bot is asked to reach in one run of the game.
struct AutoplayGoal {
    int stages { 3 };
    int arenaStages { 0 };
    // Seed of the bot's own choices (its e-mail address and password); the game has its own.
    unsigned long long seed { 1 };
    // A stage that takes longer than this many seconds of game time counts as stuck.
    float stageSeconds { 600 };
    // How often the bot may respawn on one stage before it leaves it as lost.
    int respawnsPerStage { 3 };
    // Whole run, in seconds of game time: a safety net for a bot that loops in the hub.
    float totalSeconds { 3600 };
    // Whether the bot does its chores in the hub between stages (equip, craft, quests...).
    bool hubChores { true };
    // Where the stage lines and the summary go; null keeps the bot silent.
    std::FILE* out { stdout };
};

// One cleared (or lost) stage, as the stage line prints it.
struct StageRecord {
    int level { 0 };
    bool arena { false };
    bool cleared { false };
    float seconds { 0 };
    int kills { 0 };
    int deaths { 0 };
    int respawns { 0 };
    // Items noted in the stage ledger, by rarity index (Common, Rare, Epic, Legendary).
    std::array<int, 4> items {};
    float gold { 0 };
    int runeUpgrades { 0 };
    int spareParts { 0 };
    // The hero against the stage: health and damage at the start, enemies met.
    float heroHealth { 0 };
    float heroDamage { 0 };
    float enemyHealth { 0 };
    float enemyDamage { 0 };
    int enemies { 0 };

    std::string Line() const;
};

// The headless player. It looks at the scene the way a person looks at the screen (which panel is
// open, what a label says, where the enemies and chests are) and acts only through the input a
// person has: taps on widgets and a finger dragging the joystick knob. The frame loop calls Step
// after every frame; the bot never touches game state itself.
class AutoplayBot {
public:
    enum class Outcome { Running, Reached, Failed };

    explicit AutoplayBot(AutoplayGoal goal);

    // One look and at most one tap (plus the joystick finger); returns false once finished.
    bool Step();
    Outcome outcome() const { return result; }
    const std::string& reason() const { return failure; }
    const std::vector<StageRecord>& stages() const { return records; }
    // Seconds of game time since the bot started.
    float seconds() const;
    std::string Summary() const;
    // The balances as the hub's top bar shows them.
    static std::string Balances();

private:
    void Fail(const std::string& why);
    void Reach();
    void Print(const std::string& line) const;

    void StepHub();
    void StepBattle();
    bool HandleTutorial();
    bool HandleAccountWindow();
    bool HandleHubPopups();
    bool DoChores();
    bool StartNextStage();

    // The stage ledger's contents as a record's loot fields.
    static StageRecord LedgerNow();
    void BeginStage();
    void EndStage(bool cleared);
    bool HandleStagePanels();

    // A tap as a finger makes it; counts towards the pacing of the bot's actions.
    bool Tap(GameObject* widget);
    bool Ready() const;

    AutoplayGoal goal;
    Outcome result { Outcome::Running };
    std::string failure;
    float started { 0 };
    float lastAction { -1 };
    float lastProgress { 0 };
    std::string lastScene;

    // The scene's tour and account window, looked up again after each scene change.
    template <typename T> T* Cached(Ref<T>& ref, bool includeInactive);
    Ref<Tutorial> tour;
    Ref<UIWindowAccount> account;
    float lastLookup { -1 };

    // Account form.
    std::string email;
    std::string password;
    bool signUpSent { false };
    double signUpAt { 0 };
    bool triedSignIn { false };

    // Stage bookkeeping.
    bool inStage { false };
    bool stageOver { false };
    StageRecord current;
    StageRecord ledgerBase;
    float stageStarted { 0 };
    int normalCleared { 0 };
    int arenaPlayed { 0 };
    int hubVisits { 0 };
    int choreVisit { -1 };
    bool choresActive { false };
    HubHands hands;
    bool wantArena { false };
    bool playerDead { false };
    bool heroMeasured { false };
    bool equipping { false };
    int equipTaps { 0 };
    int killBase { 0 };
    std::vector<StageRecord> records;
    BattlePilot pilot;
};
