/*
 * Runs the ad services without a real network and records what a listener is told. The simulated
 * service shows a panel and needs frames to reach the end of its video, while the memory service
 * reports when the test calls Skip or Complete. A forgotten listener must get no result from the
 * video still running.
 */
#include "platform/AdsService.h"
#include "EngineTest.h"
#include "platform/GameObject.h"
#include "platform/UI.h"

#include <vector>

namespace {
struct Recorder : AdsListener {
    std::vector<ShowResult> results;
    std::vector<std::string> failures;
    void OnShowComplete(const std::string&, ShowResult r) override { results.push_back(r); }
    void OnShowFailure(const std::string&, const std::string& e) override { failures.push_back(e); }
};

using AdsServiceTest = EngineTest;
}

TEST_F(AdsServiceTest, SimulatedVideoCompletesAfterItsLength)
{
    SimulatedAdsService ads(5);
    Recorder r;
    ads.Initialize("game", true, &r);
    ads.Show("Rewarded_Android", &r);
    ASSERT_NE(ads.Panel(), nullptr);
    EXPECT_NE(GameObject::Find("Skip"), nullptr);
    // At 60 frames a second this is 4 of the 5 seconds; the next 120 frames pass the end.
    Tick(60 * 4);
    EXPECT_TRUE(r.results.empty());
    Tick(60 * 2);
    ASSERT_EQ(r.results.size(), 1u);
    EXPECT_EQ(r.results[0], AdsListener::ShowResult::Completed);
    Tick();
    EXPECT_EQ(GameObject::Find("AdsCanvas"), nullptr) << "the panel closes";
}

TEST_F(AdsServiceTest, SimulatedVideoSkippedByItsButton)
{
    SimulatedAdsService ads(5);
    Recorder r;
    ads.Show("Rewarded_Android", &r);
    Tick();
    ASSERT_TRUE(EventSystem::Tap(GameObject::Find("Skip")));
    ASSERT_EQ(r.results.size(), 1u);
    EXPECT_EQ(r.results[0], AdsListener::ShowResult::Skipped);
    // The first of these two is accepted, since skipping ended the earlier video; the second
    // overlaps it and gives the one failure.
    ads.Show("Rewarded_Android", &r);
    ads.Show("Rewarded_Android", &r);
    EXPECT_EQ(r.failures.size(), 1u) << "one video at a time";
}

TEST_F(AdsServiceTest, ForgottenListenerHearsNothing)
{
    SimulatedAdsService ads(1);
    Recorder r;
    ads.Show("Rewarded_Android", &r);
    ads.Forget(&r);
    Tick(120);
    EXPECT_TRUE(r.results.empty());

    MemoryAdsService mem;
    mem.Show("x", &r);
    mem.Skip();
    mem.Show("x", &r);
    mem.Complete();
    EXPECT_EQ(r.results,
        (std::vector<AdsListener::ShowResult> {
            AdsListener::ShowResult::Skipped, AdsListener::ShowResult::Completed }));
}
