#pragma once

#include "EngineTest.h"

#include "content/progression/ProgressionContent.h"
#include "core/GameGPS.h"
#include "core/Tutorial.h"

#include <functional>
#include <string>
#include <vector>

// A fresh process with saving switched on and the game's progression numbers installed.
class ProgressionFixture : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        Tutorial::isOverTut = true;
        ProgressionContent::InstallData();
    }

    // The process restarts on the same device and loads the profile again.
    void RestartAndLoad()
    {
        Restart();
        Tutorial::isOverTut = true;
        GameGPS::Initialize(
            true, [](const std::string&) {}, [](const std::vector<Achievement>&) {});
    }
};
