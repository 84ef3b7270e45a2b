#pragma once

#include "core/GameGPS.h"

#include "platform/Log.h"
#include "platform/Platform.h"
#include "platform/Preferences.h"
#include "platform/ProcessState.h"
#include "platform/Settings.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

// A fresh process on fresh in-memory preferences; Restart() starts the process again on the
// same preferences, as a player who closes and reopens the game.
class CoreFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        Settings::Current() = Settings {};
        Platform::UseMemoryServices();
        prefs = std::make_shared<MemoryPreferences>();
        Platform::SetPreferences(prefs);
        ProcessState::Restart();
        Log::ClearLines();
    }

    void TearDown() override { Settings::Current() = Settings {}; }

    void Restart() { ProcessState::Restart(); }

    // The store as the "profile" entry holds it; empty when there is none or it does not read.
    std::map<std::string, std::string> SavedProfile(float* stamp = nullptr) const
    {
        std::map<std::string, std::string> values;
        auto blob = prefs->Get(GameGPS::ProfileKey);
        if (!blob)
            return values;
        DataState state;
        std::string error;
        EXPECT_TRUE(GameGPS::ReadBlob(*blob, state, error)) << error;
        for (const auto& item : state.items)
            values[item.Key] = item.Value;
        if (stamp)
            *stamp = state.realtimeSinceStartup;
        return values;
    }

    std::shared_ptr<MemoryPreferences> prefs;
};
