#pragma once

#include "app/autoplay/AutoplayBot.h"

#include <string>
#include <vector>

// A piece of equipment the profile owns before the first stage.
struct KitPiece {
    std::string type; // "Helmet", "Armor", "Shield", "Sword" or "Bow"
    std::string rarity;
    int lvl { 1 };
};

// How one in-process run of the bot starts.
struct SessionSetup {
    AutoplayGoal goal;
    float dt { 1.f / 60.f };
    unsigned long long seed { 1 };
    // The highest unlocked level the profile starts with; the bot plays from there.
    int level { 1 };
    // Granted through the game's own reward roll once the hub is up; the bot equips it.
    std::vector<KitPiece> kit;
};

struct SessionResult {
    AutoplayBot::Outcome outcome { AutoplayBot::Outcome::Running };
    std::string reason;
    std::vector<StageRecord> stages;
    float gameSeconds { 0 };
    double wallSeconds { 0 };
    // Seconds of game time and wall-clock time spent in the frame loop alone.
    double loopWallSeconds { 0 };
};

// The bot on the headless engine inside this process, for the balance report and the
// benchmark: preferences, credentials and ads in memory, and the account server's answers made up
// in memory (the account is not what these runs measure). The profile starts past the tours,
// signed in, at the given level.
// What the stage panel shows for a level.
struct StagePreview {
    std::string enemyInfo;
    std::string bossAbility;
};

class AutoplaySession {
public:
    static SessionResult Run(const SessionSetup& setup);
    // Opens the stage panel at a level, as the player would, and reads its two texts.
    static StagePreview Preview(int level);
    // The kit a player typically wears at a stage level: one piece per slot of the rarity the
    // end-of-stage roll gives most often at that level, at the level itself.
    static std::vector<KitPiece> TypicalKit(int level);

private:
    // A fresh process with the services in memory and the profile of a signed-in player past
    // the tours at a level, booted into the hub.
    static void BootToHub(unsigned long long seed, int level, float dt);
};
