#pragma once

#include "platform/Component.h"
#include "platform/Routine.h"

#include <string>

// Measures how long the game was closed between two runs, and the time spent in battle. Lives
// on an object that survives scene changes.
class TimeManager : public Component {
    struct Statics {
        TimeManager* instance { nullptr };
        std::string time {};
        int intTime { 0 };
        int saveTime { 0 };
        int newTime { 0 };
        int timePassed { 0 };
        float currentTime { 0 };
        float currentTimeMinute { 0 };
        float timeInBattle { 0 };
    };
    static Statics statics;
    static const bool resetRegistered;

public:
    static inline TimeManager*& instance = statics.instance;
    // This run's start as Unix seconds, in decimal text and as a number.
    static inline std::string& time = statics.time;
    static inline int& intTime = statics.intTime;
    // The previous run's start.
    static inline int& saveTime = statics.saveTime;
    // Seconds the game was closed before this run, never negative.
    static inline int& newTime = statics.newTime;
    static inline int& timePassed = statics.timePassed;
    // Unscaled play time over all runs, in seconds and minutes.
    static inline float& currentTime = statics.currentTime;
    static inline float& currentTimeMinute = statics.currentTimeMinute;
    // Real seconds spent in the battle scene since the last battle start.
    static inline float& timeInBattle = statics.timeInBattle;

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
