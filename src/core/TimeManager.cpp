/*
 * Works out how many seconds passed between the end of the previous run and the start of this one.
 * SetTimeOffline reads the previous start ("Ttime") and that run's length ("curTime"), takes both
 * from the present time, then overwrites them for this run. From then on Update advances the
 * clocks and a repeating SaveCurTime stores them.
 */
#include "core/TimeManager.h"

#include "core/FloatText.h"
#include "core/GameGPS.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/ProcessState.h"
#include "platform/SceneManager.h"
#include "platform/Time.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

TimeManager::Statics TimeManager::statics;
const bool TimeManager::resetRegistered = ProcessState::Register("TimeManager", [] { statics = {}; });

namespace {
int ClampToInt(int64_t value)
{
    // Pins the value to the int range instead of letting the narrowing wrap it.
    return static_cast<int>(
        std::clamp<int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
}

void TimeManager::Awake()
{
    instance = this;
    DontDestroyOnLoad(gameObject());
}

void TimeManager::OnDestroy()
{
    if (instance == this)
        instance = nullptr;
}

void TimeManager::StartSetTime()
{
    StartRoutine(SetTimeOffline());
}

void TimeManager::_StartSetTime()
{
    if (instance)
        instance->StartSetTime();
}

void TimeManager::SaveCurTime()
{
    GameGPS::SetFloat("curTime", curTime);
    GameGPS::SetFloat("currentTime", currentTime);
}

Routine TimeManager::SetTimeOffline()
{
    // Must come before the reset further down: until then the key still holds the previous run's
    // length.
    curTime = GameGPS::GetFloat("curTime", curTime);
    currentTime = GameGPS::GetFloat("currentTime", currentTime);
    int64_t now = Time::NowUnixMillis() / 1000;
    intTime = ClampToInt(now);
    time = FloatText::FormatInt(intTime);

    std::string stored = GameGPS::GetString("Ttime");
    if (!stored.empty()) {
        auto parsed = FloatText::ParseInt(stored);
        if (!parsed) {
            // A start time that is not a number cannot date the last run: no offline time.
            Log::Warn(
                "TimeManager: stored \"Ttime\" \"{}\" is not a number; no offline time is counted", stored);
        } else {
            saveTime = *parsed;
            // The previous run's game time, truncated; a broken stored value counts as none.
            int64_t ran
                = std::isfinite(curTime) ? static_cast<int64_t>(std::clamp(curTime, -1e15f, 1e15f)) : 0;
            // Start 1000, ran 300, now 2000 gives a gap of 700. A device clock that was set back
            // can make it negative, which counts as 0.
            int64_t gap = static_cast<int64_t>(intTime) - saveTime - ran;
            newTime = ClampToInt(std::max<int64_t>(gap, 0));
            timePassed = newTime;
        }
    }
    Log::Info("TimeManager: timePassed {}", timePassed);

    // Replaced even when the old text was unreadable, so the next run has a number to count from.
    GameGPS::SetString("Ttime", time);
    curTime = 0;
    GameGPS::SetFloat("curTime", 0);
    InvokeRepeating([this] { SaveCurTime(); }, 1, 2);
    co_return;
}

void TimeManager::Update()
{
    curTime += Time::deltaTime();
    // Dividing by the scale undoes it: 0.02 s at scale 2 counts as 0.01 s. A scale of 0 would
    // divide by zero, so this clock stands still then.
    if (Time::timeScale() != 0) {
        currentTime += Time::deltaTime() / Time::timeScale();
        currentTimeMinute = currentTime / 60;
    }
    if (SceneManager::ActiveSceneName() == "SampleScene")
        timeInBattle += Time::unscaledDeltaTime();
}
