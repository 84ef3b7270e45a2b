// The rewarded-video dispatch: what a showing grants, counts and reloads, in the real hub.
#include "HubFixture.h"
#include "core/GameState.h"

#include "ads/AdsOnScene.h"
#include "ads/AskForAds.h"
#include "core/Currency.h"
#include "core/SpriteCollector.h"
#include "flow/GameManager.h"
#include "items/Inventory.h"
#include "items/PanelNewItem.h"
#include "progression/Quests.h"

#include "platform/Settings.h"
#include "platform/UI.h"

#include <functional>

namespace {

// Plays rewarded videos in the loaded hub, first on an in-memory ads service and then on a
// simulated one that puts up a panel. AdsManager::idRew holds the kind of reward. A showing ends
// in the manager's OnShowComplete, which on completion pays that kind, counts the view and loads
// the next video; offer amounts come from static fields of AdsOnScene. Tests reach the callback
// through the service, or call it directly where no frame may run in between. The ads service must
// be set before the hub loads, because the manager starts it there.
class AdsManagerTest : public HubFixture {
protected:
    void SetUp() override
    {
        HubFixture::SetUp();
        EnterHub();
        ASSERT_NE(AdsManager::instance, nullptr);
        // These raw pointers belong to the loaded hub. A test that loads another scene must read
        // AdsManager::instance again instead of using them.
        manager = AdsManager::instance;
        offers = AdsOnScene::_internal;
        ASSERT_NE(offers, nullptr);
    }

    // Shows the video and lets the viewer end it.
    void Watch(const std::function<void()>& end)
    {
        // The kind is whatever idRew holds at this point, so a test picks it before calling Watch.
        // A failed assertion here leaves only Watch, without running end.
        manager->ShowRewardedVideo();
        ASSERT_TRUE(ads->Showing());
        end();
    }

    std::string PanelText() const { return PanelNewItem::instance->textItem->text; }
    bool PanelShown() const { return PanelNewItem::instance->PanelItem->activeSelf(); }

    AdsManager* manager { nullptr };
    AdsOnScene* offers { nullptr };
};

TEST_F(AdsManagerTest, StartsTheServiceWithTheSettingsAndLoadsThePlacement)
{
    EXPECT_TRUE(ads->initialized);
    EXPECT_EQ(ads->gameId, Settings::Current().adsGameId);
    EXPECT_EQ(ads->testMode, Settings::Current().adsTestMode);
    // Entering the hub must request exactly one video. The fixture clears the log before the hub
    // loads, so the line checked below was written during that entry.
    ASSERT_EQ(ads->loads.size(), 1u);
    EXPECT_EQ(ads->loads[0], "Rewarded_Android");
    EXPECT_TRUE(Log::Contains("Loading Ad: Rewarded_Android"));
    EXPECT_EQ(manager->gameObject()->name, "Manager");
    EXPECT_EQ(manager->_AdsOnScene, offers);
}

TEST_F(AdsManagerTest, ACompletedShowingOfTheDefaultKindGrantsTheRuneOfferEvenWhenItIsZero)
{
    // In the hub the running rune offer holds its amount at 0.
    ASSERT_GT(offers->timerRunes, 0);
    // The frames ticked by EnterHub have already zeroed the amount, which is why the panel below
    // reads X0.
    ASSERT_EQ(AdsOnScene::rewardRunes, 0);
    ASSERT_EQ(AdsManager::idRew, 0);
    Watch([&] { ads->Complete(); });

    EXPECT_EQ(Currency::runeUpgrade, 0);
    EXPECT_TRUE(PanelShown());
    EXPECT_EQ(PanelText(), "X0");
    EXPECT_EQ(PanelNewItem::instance->imageItem->sprite.name, SpriteCollector::instance->spriteRuneUpgrade.name);
    EXPECT_EQ(Quests::curProgress[Quests::AdViews], 1);
    EXPECT_EQ(GameGPS::GetInt("AdsViewCount"), 1);
    // Paying the offer ends it at once, although its timer was still above 0 before the video.
    EXPECT_EQ(offers->timerRunes, AdsOnScene::Expired);
    ASSERT_EQ(ads->loads.size(), 2u) << "the next video is loaded after every completed showing";
    EXPECT_EQ(ads->loads[1], "Rewarded_Android");
}

TEST_F(AdsManagerTest, EachKindGrantsItsOfferAndCountsTheView)
{
    struct Case {
        int kind;
        // Balances are read through functions returning float, so integer counters and the float
        // gold share one comparison, and the value is fetched anew before and after the callback.
        std::function<float()> balance;
        float granted;
        std::string panel;
        std::function<float()> timer;
    };
    // The amounts are static and differ from one another, so a kind that paid from the wrong offer
    // would show in both the balance and the panel text. They are set after the hub's first
    // frames, which would have zeroed the runes.
    AdsOnScene::rewardRunes = 33;
    AdsOnScene::rewardGems = 6;
    AdsOnScene::rewardGold = 57;
    AdsOnScene::rewardPotion = 2;
    const Case cases[] = {
        { 0, [] { return float(Currency::runeUpgrade); }, 33, "X33", [&] { return offers->timerRunes; } },
        { 1, [] { return float(Currency::gems); }, 6, "X6", [&] { return offers->timerGems; } },
        { 2, [] { return Currency::gold; }, 57, "X57", [&] { return offers->timerGold; } },
        { 3, [] { return float(Inventory::CountItem("HealthPotion")); }, 2, "X2", [&] { return offers->timerPotion; } },
    };
    int views = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        AdsManager::idRew = c.kind;
        const float before = c.balance();
        // Straight from the callback: a frame in the hub would zero the running offers.
        manager->OnShowComplete("Rewarded_Android", AdsListener::ShowResult::Completed);
        // Only the difference counts, so the starting balance does not matter: 57 gold must be
        // added whatever was there before.
        EXPECT_EQ(c.balance() - before, c.granted);
        EXPECT_EQ(PanelText(), c.panel);
        EXPECT_EQ(c.timer(), AdsOnScene::Expired);
        // The view counter accumulates over the loop, reaching 1, 2, 3 and 4 for kinds 0 to 3.
        EXPECT_EQ(Quests::curProgress[Quests::AdViews], ++views);
    }
}

TEST_F(AdsManagerTest, TheRespawnAndFreeChestKindsGoToTheGameManagerAndTheShop)
{
    // Checked first, so that a manager without the live GameManager stops the test before the
    // respawn callback runs.
    ASSERT_EQ(manager->GM, GameManager::instance);
    AdsManager::idRew = AdsManager::Respawn;
    manager->OnShowComplete("Rewarded_Android", AdsListener::ShowResult::Completed);
    EXPECT_EQ(GameState::respawnCount, 1);

    AdsManager::idRew = AdsManager::FreeChest;
    manager->OnShowComplete("Rewarded_Android", AdsListener::ShowResult::Completed);
    // Exact equality works because no frame has run since the callback; one tick would already
    // shorten the countdown.
    EXPECT_EQ(Shop::instance->timeAdChest, Shop::AdChestPeriod);
    EXPECT_GT(Currency::gold, 0);
    EXPECT_EQ(Currency::gems, 0);
    EXPECT_EQ(Quests::curProgress[Quests::AdViews], 2);
}

TEST_F(AdsManagerTest, AKindOutsideTheTableGrantsNothingButStillCountsAndReloads)
{
    // A non-zero amount makes a mistaken rune grant visible; with 0 the balance would look
    // unchanged either way.
    AdsOnScene::rewardRunes = 33;
    for (int kind : { -1, 6 }) {
        AdsManager::idRew = kind;
        // Snapshots are taken per kind because views and loads grow on both passes: views go from
        // 0 to 1 for kind -1, then from 1 to 2 for kind 6.
        const int gems = Currency::gems, runes = Currency::runeUpgrade;
        const size_t loads = ads->loads.size();
        const int views = Quests::curProgress[Quests::AdViews];
        manager->OnShowComplete("Rewarded_Android", AdsListener::ShowResult::Completed);
        EXPECT_EQ(Currency::gems, gems);
        EXPECT_EQ(Currency::runeUpgrade, runes);
        EXPECT_EQ(Quests::curProgress[Quests::AdViews], views + 1);
        EXPECT_EQ(ads->loads.size(), loads + 1);
    }
}

TEST_F(AdsManagerTest, ShowingsThatWereNotWatchedToTheEndChangeNothing)
{
    AdsOnScene::rewardRunes = 33;
    struct Case {
        const char* name;
        std::function<void()> end;
    };
    // The first two cases end a real showing through the service. The last two hand the callback a
    // result or a placement that must be ignored.
    const Case cases[] = {
        { "skipped", [&] { Watch([&] { ads->Skip(); }); } },
        { "failed", [&] { Watch([&] { ads->Fail("network"); }); } },
        { "undetermined", [&] { manager->OnShowComplete("Rewarded_Android", AdsListener::ShowResult::Unknown); } },
        { "another placement", [&] { manager->OnShowComplete("Interstitial_Android", AdsListener::ShowResult::Completed); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t loads = ads->loads.size();
        c.end();
        EXPECT_EQ(Currency::runeUpgrade, 0);
        EXPECT_EQ(Quests::curProgress[Quests::AdViews], 0);
        // The key itself must be absent, which is stricter than reading a count of 0.
        EXPECT_FALSE(GameGPS::HasKey("AdsViewCount"));
        EXPECT_FALSE(PanelShown());
        EXPECT_EQ(ads->loads.size(), loads) << "nothing is loaded again until the next manager starts";
    }
}

TEST_F(AdsManagerTest, TheConfirmationPanelStartsTheVideo)
{
    ASSERT_NE(AskForAds::instance, nullptr);
    AskForAds& ask = *AskForAds::instance;
    EXPECT_EQ(ask.AM, manager);
    EXPECT_FALSE(ask.Panel->activeSelf());
    // The hub's button opens it; its Watch button starts the video and closes it.
    auto* open = GameObject::Find("Canvas")->FindChild("BtnAds")->GetComponent<Button>();
    ASSERT_TRUE(open->Click());
    EXPECT_TRUE(ask.Panel->activeSelf());
    // Plants a kind other than the expected one, so the last check holds only if the Watch click
    // sets idRew itself.
    AdsManager::idRew = AdsManager::FreeChest;
    ASSERT_TRUE(ask.Panel->FindChild("Watch")->GetComponent<Button>()->Click());
    EXPECT_FALSE(ask.Panel->activeSelf());
    ASSERT_TRUE(ads->Showing());
    EXPECT_EQ(ads->shows.back(), "Rewarded_Android");
    EXPECT_EQ(AdsManager::idRew, AdsManager::RuneUpgrades) << "the confirmation's video is the rune offer";
}

TEST_F(AdsManagerTest, TheManagerLetsGoOfTheServiceWithItsScene)
{
    manager->ShowRewardedVideo();
    ASSERT_TRUE(ads->Showing());
    // Leaving the hub in the middle of a showing takes the manager with it, so from here on the
    // test reads only statics and the service.
    SceneManager::LoadSceneImmediate(Scenes::Init);
    Tick();
    EXPECT_EQ(AdsManager::instance, nullptr);
    EXPECT_FALSE(ads->Showing()) << "the service forgets a listener that went away";
    // A late completion must find no listener and therefore count no view.
    ads->Complete();
    EXPECT_EQ(Quests::curProgress[Quests::AdViews], 0);
}

}

namespace {

// The desktop build's simulated video in front of the real hub: watched to the end it rewards,
// skipped it does not.
class SimulatedVideoTest : public HubFixture {
protected:
    void SetUp() override
    {
        HubFixture::SetUp();
        simulated = std::make_shared<SimulatedAdsService>(2.f);
        // Replaces the in-memory service set by the base fixture. It has to happen before
        // EnterHub, since the manager starts the service when the hub loads.
        Platform::SetAds(simulated);
        EnterHub();
        ASSERT_NE(AdsManager::instance, nullptr);
    }
    // Kept under its concrete type because the tests need Panel().
    std::shared_ptr<SimulatedAdsService> simulated;
};

TEST_F(SimulatedVideoTest, AVideoWatchedToTheEndCountsAndASkippedOneDoesNot)
{
    AdsManager::instance->ShowRewardedVideo();
    Tick();
    ASSERT_NE(simulated->Panel(), nullptr);
    // The panel going away is the sign that the video has ended; only then can the view be
    // counted.
    TickUntil([&] { return simulated->Panel() == nullptr; }, 5);
    EXPECT_EQ(Quests::curProgress[Quests::AdViews], 1);
    EXPECT_TRUE(PanelNewItem::instance->PanelItem->activeSelf());

    AdsManager::instance->ShowRewardedVideo();
    Tick();
    GameObject* panel = simulated->Panel();
    ASSERT_NE(panel, nullptr);
    Button* skip = nullptr;
    // Keeps the last button found under the panel.
    for (Button* b : panel->GetComponentsInChildren<Button>())
        skip = b;
    ASSERT_NE(skip, nullptr) << "the test video offers to skip";
    ASSERT_TRUE(skip->Click());
    Tick();
    EXPECT_EQ(simulated->Panel(), nullptr);
    // Still 1 from the first video: the skipped one adds nothing.
    EXPECT_EQ(Quests::curProgress[Quests::AdViews], 1);
}

}
