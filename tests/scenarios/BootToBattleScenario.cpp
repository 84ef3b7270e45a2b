// Boot, hub, battle, return and restart, driven headless with a fixed frame time: the scene flow,
// the periodic save and what survives a restart.
#include "EngineTest.h"
#include "core/GameState.h"

#include "content/InstallContent.h"
#include "core/Currency.h"
#include "core/GameGPS.h"
#include "core/Tutorial.h"
#include "core/UIScript.h"
#include "flow/GameManager.h"
#include "flow/LoadManager.h"
#include "items/ItemList.h"
#include "items/ProbabilityArmor.h"
#include "online/PlayerDataModel.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/SceneManager.h"
#include "platform/Time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace {
constexpr float Frame = 1.f / 60.f;

// The device's preferences, noting when the profile was written.
class RecordingPreferences final : public Preferences {
public:
    std::optional<std::string> Get(const std::string& key) const override { return store.Get(key); }
    void Set(const std::string& key, const std::string& value) override
    {
        if (key == GameGPS::ProfileKey)
            profileWrites.push_back(Time::realtimeSinceStartup());
        store.Set(key, value);
    }
    void Delete(const std::string& key) override { store.Delete(key); }

    MemoryPreferences store;
    std::vector<float> profileWrites;
};

class BootToBattleScenario : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        device = std::make_shared<RecordingPreferences>();
        Platform::SetPreferences(device);
        InstallContent();
        Log::ClearLines();
    }

    // Boots the game and waits in "Loading" until the hub is active; returns the real seconds
    // that "Loading" was the active scene.
    float BootToHub()
    {
        SceneManager::LoadSceneImmediate("Boot");
        return WaitThroughLoading("Hub");
    }

    float WaitThroughLoading(const std::string& target)
    {
        TickUntil([] { return SceneManager::ActiveSceneName() == "Loading"; }, 1, Frame);
        float entered = Time::realtimeSinceStartup();
        TickUntil([&] { return SceneManager::ActiveSceneName() == target; }, 10, Frame);
        return Time::realtimeSinceStartup() - entered;
    }

    std::map<std::string, std::string> Profile() const
    {
        std::map<std::string, std::string> values;
        DataState state;
        std::string error;
        if (GameGPS::ReadBlob(device->store.GetString(GameGPS::ProfileKey), state, error))
            for (const auto& item : state.items)
                values[item.Key] = item.Value;
        return values;
    }

    std::shared_ptr<RecordingPreferences> device;
};
}

TEST_F(BootToBattleScenario, StageRoundTripCreditsTheLedgerAndSurvivesARestart)
{
    EXPECT_GE(BootToHub(), LoadManager::MinimumSeconds);
    ASSERT_NE(GameObject::Find("Manager"), nullptr);
    EXPECT_EQ(GameManager::instance, GameObject::Find("Manager")->GetComponent<GameManager>());
    EXPECT_EQ(Time::targetFrameRate(), 60);
    EXPECT_EQ(GameState::lvlGeneral, 1);
    EXPECT_EQ(GameState::lvlMax, 1);

    // The hub tour is still running: nothing reaches the device.
    Tick(10 * 60, Frame);
    EXPECT_TRUE(device->profileWrites.empty());
    Tutorial::isOverTut = true;

    GameManager::StartBattle(false);
    EXPECT_GE(WaitThroughLoading("SampleScene"), LoadManager::MinimumSeconds);
    ASSERT_NE(GameObject::Find("Manager"), nullptr) << "the battle scene carries a game manager too";
    // What the stage would note while the player fights.
    ItemList::Note("Rare", "Bow", 1);
    ItemList::goldList = 57.5f;
    ItemList::sparePartsList = 3;
    ItemList::runeUpgradeList = 2;

    GameManager::LoadSceneHub(true);
    EXPECT_EQ(Currency::gold, 57.5f);
    EXPECT_EQ(Currency::spareParts, 3);
    EXPECT_EQ(Currency::runeUpgrade, 2);
    EXPECT_EQ(GameState::lvlMax, 2);
    EXPECT_TRUE(UIScript::isNotifInventory);
    EXPECT_EQ(ProbabilityArmor::lvlFinal, 1);
    // Each credit saved at once.
    EXPECT_EQ(Profile()["gold"], "57.5");
    EXPECT_EQ(Profile()["runeUpgrade"], "2");
    EXPECT_EQ(ItemList::itemType.size(), 1u) << "the ledger is emptied by the next StartBattle, not here";

    EXPECT_GE(WaitThroughLoading("Hub"), LoadManager::MinimumSeconds);
    // The levels reach the device with the next periodic save.
    Tick(7 * 60, Frame);
    EXPECT_EQ(Profile()["lvlMax"], "2");

    Restart();
    EXPECT_EQ(GameState::lvlMax, 1);
    EXPECT_EQ(Currency::gold, 0.0f);
    BootToHub();
    EXPECT_EQ(GameState::lvlGeneral, 1);
    EXPECT_EQ(GameState::lvlMax, 2);
    EXPECT_EQ(Currency::gold, 57.5f);
    EXPECT_EQ(Currency::spareParts, 3);
    EXPECT_EQ(Currency::runeUpgrade, 2);
}

TEST_F(BootToBattleScenario, PeriodicSaveRunsEverySixSecondsFirstAfterThree)
{
    Tutorial::isOverTut = true;
    BootToHub();
    float managerCreated = device->profileWrites.empty() ? Time::realtimeSinceStartup() : -1;
    ASSERT_GE(managerCreated, 0) << "nothing may be saved before the game manager starts the timer";
    // Leaving the hub does not stop the timer: it lives for the whole process.
    GameManager::StartBattle(false);
    device->profileWrites.clear();
    Tick(20 * 60, Frame);
    ASSERT_FALSE(device->profileWrites.empty());

    // The manager was created in the frame that activated the hub, so the periodic saves fall
    // 3 s after it and every 6 s from then, each within a frame. Other parts save on their own
    // events in between (the battle start commits the runes, for one), so each expected moment
    // is looked up rather than counted.
    for (float expected : { 3.0f, 9.0f, 15.0f }) {
        bool found = false;
        for (float t : device->profileWrites)
            found = found || std::abs(t - managerCreated - expected) <= 2 * Frame;
        EXPECT_TRUE(found) << "no save " << expected << " s after the hub started";
    }
    // A timer of the wrong period (every 3 s) would also save at 6 s.
    for (float t : device->profileWrites)
        EXPECT_FALSE(std::abs(t - managerCreated - 6.0f) <= 2 * Frame) << "a save at 6 s: the period is off";
}

TEST_F(BootToBattleScenario, FailedCloudUploadStillReturnsToTheHub)
{
    Tutorial::isOverTut = true;
    BootToHub();
    auto& account = PlayerDataModel::GetInstance();
    account.userID = "7";
    account.userToken = "token";
    GameManager::StartBattle(false);
    WaitThroughLoading("SampleScene");
    ItemList::goldList = 10;

    float returned = Time::realtimeSinceStartup();
    GameManager::LoadSceneHub(true);
    EXPECT_EQ(Profile()["gold"], "10");
    Tick(10 * 60, Frame);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "SampleScene");
    TickUntil([] { return SceneManager::ActiveSceneName() == "Hub"; }, 20, Frame);
    EXPECT_GE(Time::realtimeSinceStartup() - returned,
        GameManager::CloudUploadTimeout + LoadManager::MinimumSeconds);
    EXPECT_TRUE(Log::Contains("GameManager: the cloud save got no answer"));
}

TEST_F(BootToBattleScenario, LeavingStagesEarly)
{
    Tutorial::isOverTut = true;
    BootToHub();

    // A normal stage left through the exit button: nothing is credited, the levels are stored.
    GameState::lvlGeneral = 1;
    GameManager::StartBattle(false);
    WaitThroughLoading("SampleScene");
    ItemList::goldList = 30;
    ItemList::sparePartsList = 4;
    GameManager::ExitBattle();
    EXPECT_EQ(Currency::gold, 0.0f);
    EXPECT_EQ(Currency::spareParts, 0);
    EXPECT_EQ(GameState::lvlMax, 1);
    EXPECT_EQ(GameGPS::GetString("lvlGeneral"), "1");
    EXPECT_EQ(GameGPS::GetString("lvlMax"), "1");
    WaitThroughLoading("Hub");

    // An arena run left the same way credits gold and rune upgrades at the noted levels, drops
    // the spare parts and forgets the carried health.
    GameManager::StartBattle(true);
    WaitThroughLoading("SampleScene");
    EXPECT_TRUE(GameState::arena);
    ItemList::Note("Epic", "Helmet", 9);
    ItemList::goldList = 12;
    ItemList::runeUpgradeList = 5;
    ItemList::sparePartsList = 6;
    GameGPS::SetFloat("curHealthArena", 140);
    GameManager::ExitBattle();
    EXPECT_EQ(Currency::gold, 12.0f);
    EXPECT_EQ(Currency::runeUpgrade, 5);
    EXPECT_EQ(Currency::spareParts, 0);
    EXPECT_EQ(GameState::lvlArmor, 9);
    EXPECT_EQ(ProbabilityArmor::lvlFinal, 9);
    EXPECT_FALSE(GameState::arena);
    EXPECT_TRUE(ItemList::itemLvl.empty());
    EXPECT_EQ(ItemList::sparePartsList, 0);
    EXPECT_EQ(GameGPS::GetString("curHealthArena"), "0");
    WaitThroughLoading("Hub");
}
