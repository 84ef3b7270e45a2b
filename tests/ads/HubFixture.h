#pragma once

#include "EngineTest.h"

#include "ads/AdsManager.h"
#include "ads/Shop.h"
#include "content/InstallContent.h"
#include "core/GameGPS.h"
#include "core/Scenes.h"
#include "core/Tutorial.h"

#include "platform/AdsService.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/SceneManager.h"
#include "platform/Time.h"

#include <chrono>
#include <cmath>
#include <memory>

// The real hub, built by the game's content, with the in-memory ads service and a wall clock
// that follows the frame clock from a fixed date, so that countdowns can be read exactly.
class HubFixture : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        ads = std::make_shared<MemoryAdsService>();
        Platform::SetAds(ads);
        FollowFrameClock();
        InstallContent();
        Log::ClearLines();
    }
    void TearDown() override
    {
        EngineTest::TearDown();
        Time::SetWallClock({});
        Platform::SetAds(nullptr);
    }

    // The wall clock: the fixed date, plus the frame clock, plus what the test skips ahead.
    void FollowFrameClock()
    {
        Time::SetWallClock([this] {
            // Whole milliseconds, so that float steps of the frame clock do not blur a second.
            const auto frames = std::chrono::milliseconds(std::llround(Time::realtimeSinceStartup() * 1000.0));
            return base + skipped + frames;
        });
    }

    // The hub after its tour, as a returning player sees it.
    void EnterHub(const char* scene = Scenes::Hub)
    {
        GameGPS::SetBool("isOverTut", true);
        Tutorial::isOverTut = true;
        SceneManager::LoadSceneImmediate(scene);
        Tick(2);
    }

    Shop& shop()
    {
        EXPECT_NE(Shop::instance, nullptr) << "the hub has no gem shop";
        return *Shop::instance;
    }

    std::shared_ptr<MemoryAdsService> ads;
    std::chrono::system_clock::time_point base { std::chrono::sys_days { std::chrono::year { 2026 } / 6 / 1 } };
    std::chrono::system_clock::duration skipped {};
};
