// The installed game: every scene builds with all its references wired.
#include "EngineTest.h"

#include "content/InstallContent.h"
#include "core/Scenes.h"
#include "core/Tutorial.h"
#include "flow/GameManager.h"

#include "platform/Log.h"
#include "platform/SceneManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// Installs the content on a fresh engine and then empties the log, so WiringFaults sees what
// building the scenes wrote and not what the installation wrote.
class InstallContentTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        InstallContent();
        Log::ClearLines();
    }

    // Log lines that say a scene was built without something it needs.
    static std::vector<std::string> WiringFaults()
    {
        // A line is added once for each sign it contains. The tests compare with an empty list, so
        // a repeat does no harm and a failure prints the lines themselves.
        std::vector<std::string> faults;
        for (const std::string& line : Log::Lines())
            for (const char* sign :
                { "is not wired", "has no account window", "has no equipment store", "has no stage panel",
                    "BattleContent: the stage has no", "there are no enemy templates" })
                if (line.find(sign) != std::string::npos)
                    faults.push_back(line);
        return faults;
    }
};
}

TEST_F(InstallContentTest, TheHubAndTheBattleAreBuiltFullyWired)
{
    Tutorial::isOverTut = true;
    SceneManager::LoadSceneImmediate(Scenes::Boot);
    ASSERT_TRUE(TickUntil([] { return SceneManager::ActiveSceneName() == Scenes::Hub; }, 10));
    EXPECT_EQ(WiringFaults(), std::vector<std::string> {});

    // Emptied again, so that a fault from the hub is not reported a second time against the
    // battle.
    Log::ClearLines();
    GameManager::StartBattle(false);
    ASSERT_TRUE(TickUntil([] { return SceneManager::ActiveSceneName() == Scenes::SampleScene; }, 10));
    Tick(2);
    EXPECT_EQ(WiringFaults(), std::vector<std::string> {});
}

TEST_F(InstallContentTest, ASecondInstallAddsNothing)
{
    // SetUp has installed the content once already, so this is the second time.
    InstallContent();
    SceneManager::LoadSceneImmediate(Scenes::Boot);
    ASSERT_TRUE(TickUntil([] { return SceneManager::ActiveSceneName() == Scenes::Hub; }, 10));
    int managers = 0;
    // Adds 1 for a living object of that name. Destroyed objects may still be in the world's list
    // and must not count.
    for (const auto& object : World::Get().Objects())
        managers += object->name == "Manager" && !object->destroyed();
    EXPECT_EQ(managers, 1) << "each scene's base objects are built once";
}
