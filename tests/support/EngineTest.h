#pragma once

#include "platform/Platform.h"
#include "platform/ProcessState.h"
#include "platform/World.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// A fresh process for every test: static state reset, in-memory services. Restart() ends the
// "process" and starts a new one on the same preferences, as a player quitting and coming back.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void Restart() { ProcessState::Restart(); }
    // Ticks frames of dt until done, at most maxSeconds of game time; fails the test on timeout.
    bool TickUntil(const std::function<bool()>& done, float maxSeconds, float dt = 1.f / 60.f);
    void Tick(int frames = 1, float dt = 1.f / 60.f) { World::Get().Run(frames, dt); }

    std::shared_ptr<MemoryPreferences> prefs;
};

// The source tree, for tests that read data/ files.
std::string SourceDir();
