#pragma once

#include "platform/Component.h"
#include "platform/Routine.h"

#include <string>

// Measures how long the game was closed between two runs, and the time spent in battle. Lives
// on an object that survives scene changes.
class TimeManager : public Component {
public:
    static TimeManager* instance;
    // This run's start as Unix seconds, in decimal text and as a number.
    static std::string time;
    static int intTime;
    // The previous run's start.
    static int saveTime;
    // Seconds the game was closed before this run, never negative.
    static int newTime;
    static int timePassed;
    // Unscaled play time over all runs, in seconds and minutes.
    static float currentTime;
    static float currentTimeMinute;
    // Real seconds spent in the battle scene since the last battle start.
    static float timeInBattle;

    // Scaled game time since this run's start.
    float curTime { 0 };

    void Awake() override;
    void OnDestroy() override;
    void Update() override;

    // Starts the offline-time accounting; once per process, at boot.
    void StartSetTime();
    static void _StartSetTime();
    // Stores "curTime" and "currentTime"; the next save of the profile writes them.
    void SaveCurTime();

private:
    Routine SetTimeOffline();
};
