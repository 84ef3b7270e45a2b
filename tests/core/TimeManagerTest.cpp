/*
 * Checks the clocks of the time manager: the time that passed between two runs, the periodic
 * storing of play time, and what a pause or a scene change does to each clock. The wall clock is
 * replaced by a fixed one, while Tick moves game time, so both are under the test's control.
 * Stored values have to be in place before StartSetTime, which reads them and then starts a new
 * run.
 */
#include "EngineTest.h"

#include "content/InstallContent.h"
#include "core/GameGPS.h"
#include "core/TimeManager.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/SceneManager.h"
#include "platform/Time.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {
class TimeManagerTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        InstallContent();
        Log::ClearLines();
        SetNow(1500);
    }
    // The replaced wall clock is static and would otherwise carry over into the next test.
    void TearDown() override
    {
        Time::SetWallClock(nullptr);
        EngineTest::TearDown();
    }

    // Freezes the wall clock at the given second. The value is captured by copy, because the
    // function is called long after this one returns.
    static void SetNow(int64_t unixSeconds)
    {
        Time::SetWallClock([unixSeconds] {
            return std::chrono::system_clock::time_point(std::chrono::seconds(unixSeconds));
        });
    }

    TimeManager* Create() { return GameObject::Create("TimeManager")->AddComponent<TimeManager>(); }
};
}

TEST_F(TimeManagerTest, OfflineTimeFromThePreviousRun)
{
    struct Case {
        const char* storedStart;
        const char* storedRun;
        int64_t now;
        int passed;
    };
    // Time away is now minus the stored start and the whole seconds of the stored run: 1500 - 1000
    // - 60 = 440. A start in the future gives 0 and not a negative time, and so does a text that
    // is no number.
    const Case cases[] = {
        { nullptr, nullptr, 1500, 0 },
        { "1000", "60.7", 1500, 440 },
        { "1000", "0", 1000, 0 },
        { "2000", "10", 1500, 0 },
        { "soon", "10", 1500, 0 },
    };
    for (const auto& c : cases) {
        SetUp();
        SetNow(c.now);
        if (c.storedStart)
            GameGPS::SetString("Ttime", c.storedStart);
        if (c.storedRun)
            GameGPS::SetString("curTime", c.storedRun);
        auto* manager = Create();
        EXPECT_EQ(TimeManager::instance, manager);
        manager->StartSetTime();
        EXPECT_EQ(TimeManager::timePassed, c.passed) << (c.storedStart ? c.storedStart : "none");
        EXPECT_EQ(GameGPS::GetString("Ttime"), std::to_string(c.now));
        EXPECT_EQ(GameGPS::GetString("curTime"), "0");
        EXPECT_EQ(manager->curTime, 0.0f);
    }
    EXPECT_TRUE(Log::Contains("TimeManager: stored \"Ttime\" \"soon\" is not a number"));
}

TEST_F(TimeManagerTest, StoresItsClocksEveryTwoSecondsFirstAfterOne)
{
    auto* manager = Create();
    manager->StartSetTime();
    // 54 frames are 0.9 s, just before the first store. The next 12 lead to 1.1 s, past the store
    // at 1 s, and 120 more lead to 3.1 s, past the one at 3 s.
    Tick(54, 1.f / 60.f);
    EXPECT_EQ(GameGPS::GetString("curTime"), "0");
    Tick(12, 1.f / 60.f);
    EXPECT_NEAR(GameGPS::GetFloat("curTime"), 1.0f, 0.05f);
    Tick(120, 1.f / 60.f);
    EXPECT_NEAR(GameGPS::GetFloat("curTime"), 3.0f, 0.05f);
    EXPECT_NEAR(GameGPS::GetFloat("currentTime"), 3.0f, 0.05f);
}

TEST_F(TimeManagerTest, PauseStopsGameTimeButNotTheBattleClock)
{
    auto* manager = Create();
    SceneManager::LoadSceneImmediate("SampleScene");
    ASSERT_EQ(TimeManager::instance, manager) << "the object survives scene changes";
    Tick(60, 1.f / 60.f);
    float game = manager->curTime;
    float played = TimeManager::currentTime;
    EXPECT_NEAR(TimeManager::timeInBattle, 1.0f, 0.02f);

    // With a time scale of 0 the game clocks must not move at all, hence the exact comparisons,
    // while the battle clock gains another second.
    Time::SetTimeScale(0);
    Tick(60, 1.f / 60.f);
    EXPECT_EQ(manager->curTime, game);
    EXPECT_EQ(TimeManager::currentTime, played);
    EXPECT_NEAR(TimeManager::timeInBattle, 2.0f, 0.02f);
    Time::SetTimeScale(1);

    // Outside the battle the battle clock stands still: after one more second it still shows 2.
    SceneManager::LoadSceneImmediate("Hub");
    Tick(60, 1.f / 60.f);
    EXPECT_NEAR(TimeManager::timeInBattle, 2.0f, 0.02f);
    EXPECT_NEAR(TimeManager::currentTimeMinute, TimeManager::currentTime / 60, 1e-6f);
}
