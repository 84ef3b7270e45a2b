#pragma once

#include "EngineTest.h"

#include "content/progression/ProgressionContent.h"
#include "core/GameGPS.h"
#include "core/Tutorial.h"
#include "progression/ProgressionLinks.h"

#include <functional>
#include <string>
#include <vector>

// A fresh process with saving switched on, and the progression links restored after the test
// (they are wired once per process, not reset with it).
class ProgressionFixture : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        Tutorial::isOverTut = true;
        saved.openAccountWindow = ProgressionLinks::openAccountWindow;
        saved.levelInfo = ProgressionLinks::levelInfo;
        saved.skillSlot = ProgressionLinks::skillSlot;
        saved.setSkillSlot = ProgressionLinks::setSkillSlot;
        saved.skillOpen = ProgressionLinks::skillOpen;
        saved.skillName = ProgressionLinks::skillName;
        saved.skillNeedLvl = ProgressionLinks::skillNeedLvl;
        ProgressionContent::InstallData();
    }

    void TearDown() override
    {
        ProgressionLinks::openAccountWindow = saved.openAccountWindow;
        ProgressionLinks::levelInfo = saved.levelInfo;
        ProgressionLinks::skillSlot = saved.skillSlot;
        ProgressionLinks::setSkillSlot = saved.setSkillSlot;
        ProgressionLinks::skillOpen = saved.skillOpen;
        ProgressionLinks::skillName = saved.skillName;
        ProgressionLinks::skillNeedLvl = saved.skillNeedLvl;
        EngineTest::TearDown();
    }

    // The process restarts on the same device and loads the profile again.
    void RestartAndLoad()
    {
        Restart();
        Tutorial::isOverTut = true;
        GameGPS::Initialize(
            true, [](const std::string&) {}, [](const std::vector<Achievement>&) {});
    }

private:
    struct {
        std::function<void()> openAccountWindow;
        std::function<std::string(int)> levelInfo;
        std::function<int(int)> skillSlot;
        std::function<void(int, int)> setSkillSlot;
        std::function<int(int)> skillOpen;
        std::function<std::string(int)> skillName;
        std::function<int(int)> skillNeedLvl;
    } saved;
};
