// The four timed ad offers: their draws, and how their timers run in and out of the battle.
#include "EngineTest.h"
#include "core/GameState.h"

#include "ads/AdsOnScene.h"
#include "content/InstallContent.h"
#include "core/GameGPS.h"
#include "core/Scenes.h"
#include "core/Tutorial.h"

#include "platform/GameObject.h"
#include "platform/Random.h"
#include "platform/SceneManager.h"

#include <functional>

namespace {

// Checks the random draws of the four ad offers and the scenes in which their timers run. Draw
// tests call GetTimer or GetReward on a bare AdsOnScene with a seeded generator, while timer tests
// load a scene through Enter and tick frames. Timers belong to the object, but the reward amounts
// and isFirstEnter are static and outlive it, so tests set them or call Restart before relying on
// them.
class AdsOnSceneTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        InstallContent();
    }

    // A scene of the game as its content builds it; the offers live on its "Manager".
    AdsOnScene& Enter(const char* scene)
    {
        // The tour flag exists both as a saved key and as a static; both are set before the load
        // so that the scene starts with the tour done.
        GameGPS::SetBool("isOverTut", true);
        Tutorial::isOverTut = true;
        SceneManager::LoadSceneImmediate(scene);
        Tick();
        AdsOnScene* offers = AdsOnScene::_internal;
        // A function returning a reference cannot use ASSERT, so a missing component is reported
        // here and replaced below, which keeps the returned reference valid.
        EXPECT_NE(offers, nullptr) << scene << " has no ad offers";
        if (!offers)
            offers = GameObject::Create("Manager")->AddComponent<AdsOnScene>();
        // Offer buttons, to see that they stay hidden.
        for (GameObject** b : { &offers->ButtonRunes, &offers->ButtonGold, &offers->ButtonGems, &offers->ButtonPotion })
            *b = GameObject::Create("Offer", offers->gameObject());
        return *offers;
    }
};

// Half-open: lo is included and hi is not, so { 5, 7 } admits 5 and 6.
struct Range {
    int lo, hi;
};

void ExpectIn(float value, Range r, const char* what)
{
    EXPECT_GE(value, static_cast<float>(r.lo)) << what;
    EXPECT_LT(value, static_cast<float>(r.hi)) << what;
    // The round trip through int drops any fraction: 12.5 becomes 12 and fails, 12 stays 12.
    EXPECT_EQ(value, static_cast<float>(static_cast<int>(value))) << what << " is a whole number of seconds";
}

TEST_F(AdsOnSceneTest, TheFirstStartOfTheProcessDrawsLongerTimersThanLaterStarts)
{
    struct Case {
        const char* name;
        Range gold, gems, runes, potion;
    };
    // Gold, gems and runes reach higher values on the first start. The potion does not: both
    // ranges begin at 22, and the top whole value is 38 first and 43 later.
    const Case first { "first start", { 10, 49 }, { 25, 54 }, { 15, 59 }, { 22, 39 } };
    const Case later { "later start", { 5, 14 }, { 15, 24 }, { 10, 19 }, { 22, 44 } };
    for (int seed = 0; seed < 40; ++seed) {
        // Brings isFirstEnter back to true, which the draws of the previous seed had cleared.
        Restart();
        Random::InitState(seed);
        ASSERT_TRUE(AdsOnScene::isFirstEnter);
        // The order matters, because the first draw clears the flag and the later start must find
        // it cleared.
        for (int id : { AdsOnScene::FirstStart, AdsOnScene::LaterStart }) {
            const Case& c = id == AdsOnScene::FirstStart ? first : later;
            SCOPED_TRACE(c.name);
            AdsOnScene offers;
            offers.GetTimer(id);
            EXPECT_FALSE(AdsOnScene::isFirstEnter);
            ExpectIn(offers.timerGold, c.gold, "gold timer");
            ExpectIn(offers.timerGems, c.gems, "gems timer");
            ExpectIn(offers.timerRunes, c.runes, "runes timer");
            ExpectIn(offers.timerPotion, c.potion, "potion timer");
        }
    }
    // The scene start picks the id by the flag.
    Restart();
    // Restart has raised the flag again, so finding it cleared shows that the scene start itself
    // made the draw.
    Enter(Scenes::Hub);
    EXPECT_FALSE(AdsOnScene::isFirstEnter);
}

TEST_F(AdsOnSceneTest, EachOfferDrawsItsTimerAndAmount)
{
    struct Case {
        // The timer is read from an object and the amount from a static, hence one accessor with a
        // parameter and one without.
        int id;
        Range timer, amount;
        std::function<float(AdsOnScene&)> timerOf;
        std::function<float()> amountOf;
    };
    const Case cases[] = {
        { AdsOnScene::Runes, { 15, 59 }, { 30, 35 }, [](AdsOnScene& o) { return o.timerRunes; }, [] { return float(AdsOnScene::rewardRunes); } },
        { AdsOnScene::Gems, { 25, 54 }, { 5, 7 }, [](AdsOnScene& o) { return o.timerGems; }, [] { return float(AdsOnScene::rewardGems); } },
        { AdsOnScene::Gold, { 10, 49 }, { 50, 59 }, [](AdsOnScene& o) { return o.timerGold; }, [] { return AdsOnScene::rewardGold; } },
        { AdsOnScene::Potion, { 22, 44 }, { 1, 3 }, [](AdsOnScene& o) { return o.timerPotion; }, [] { return float(AdsOnScene::rewardPotion); } },
    };
    for (const Case& c : cases)
        for (int seed = 0; seed < 40; ++seed) {
            SCOPED_TRACE(c.id);
            Random::InitState(seed);
            AdsOnScene offers;
            // Passing the id of a single offer sets both its timer and its amount.
            offers.GetTimer(c.id);
            ExpectIn(c.timerOf(offers), c.timer, "timer");
            ExpectIn(c.amountOf(), c.amount, "amount");
        }
    // GetReward draws only an amount that is 0.
    AdsOnScene::rewardGems = 0;
    AdsOnScene offers;
    offers.GetReward(AdsOnScene::Gems);
    ExpectIn(float(AdsOnScene::rewardGems), { 5, 7 }, "drawn gems");
    // 40 lies outside the drawn range of 5 to 6, so a redraw could not go unnoticed.
    AdsOnScene::rewardGems = 40;
    offers.GetReward(AdsOnScene::Gems);
    EXPECT_EQ(AdsOnScene::rewardGems, 40);
}

TEST_F(AdsOnSceneTest, OutsideTheBattleARunningRuneOfferKeepsItsAmountAtZero)
{
    AdsOnScene& offers = Enter(Scenes::Hub);
    offers.timerRunes = 2;
    // The frame limit ends the loop even if the timer never moves; the check after the loop then
    // fails.
    for (int frame = 0; frame < 200 && offers.timerRunes > 0; ++frame) {
        // Set again before each frame, so every frame has to zero it anew.
        AdsOnScene::rewardRunes = 34;
        Tick();
        // The frame in which the timer runs out is left out, since the rule covers only a running
        // offer.
        if (offers.timerRunes > 0) {
            EXPECT_EQ(AdsOnScene::rewardRunes, 0) << "frame " << frame;
        }
    }
    EXPECT_LE(offers.timerRunes, 0);
}

TEST_F(AdsOnSceneTest, AnOfferLongOverDrawsAFreshOne)
{
    AdsOnScene& offers = Enter(Scenes::Hub);
    // One step of 0.2 s takes -24.9 to -25.1, just past the -25 at which a new offer is drawn.
    offers.timerGold = -24.9f;
    AdsOnScene::rewardGold = 0;
    Tick(1, 0.2f);
    // The new timer must still be a whole number, so the frame that draws it may not also subtract
    // its own 0.2 s.
    ExpectIn(offers.timerGold, { 10, 49 }, "new gold timer");
    ExpectIn(AdsOnScene::rewardGold, { 50, 59 }, "new gold amount");
    // Between 0 and -25 the offer only waits.
    offers.timerGems = -3;
    AdsOnScene::rewardGems = 6;
    Tick(1, 0.2f);
    // An expired timer keeps counting down, -3 - 0.2 = -3.2, and that is how it eventually reaches
    // -25.
    EXPECT_FLOAT_EQ(offers.timerGems, -3.2f);
    EXPECT_EQ(AdsOnScene::rewardGems, 6);
}

TEST_F(AdsOnSceneTest, WhichTimersRunInWhichScene)
{
    struct Case {
        const char* scene;
        bool arena;
        bool runesGoldGems;
        bool potion;
    };
    const Case cases[] = {
        { Scenes::Hub, false, true, false },
        { Scenes::SampleScene, false, false, true },
        { Scenes::SampleScene, true, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + (c.arena ? " arena" : ""));
        Restart();
        // Set after Restart and before the scene loads, so that the scene starts with the right
        // mode.
        GameState::arena = c.arena;
        AdsOnScene& offers = Enter(c.scene);
        offers.timerRunes = offers.timerGold = offers.timerGems = offers.timerPotion = 10;
        // Switched on by hand, so a button found off later was turned off by the frames in
        // between.
        for (GameObject* b : { offers.ButtonRunes, offers.ButtonGold, offers.ButtonGems, offers.ButtonPotion })
            b->SetActive(true);
        Tick(60);
        // Sixty frames are about one second: a running timer drops to about 9, one that stands
        // still remains at 10.
        auto moved = [](float timer) { return timer < 9.5f; };
        EXPECT_EQ(moved(offers.timerRunes), c.runesGoldGems);
        EXPECT_EQ(moved(offers.timerGold), c.runesGoldGems);
        EXPECT_EQ(moved(offers.timerGems), c.runesGoldGems);
        EXPECT_EQ(moved(offers.timerPotion), c.potion);
        if (c.arena) {
            EXPECT_EQ(offers.timerPotion, 10) << "the arena potion timer stands still";
        }
        // The offers are never presented.
        EXPECT_FALSE(offers.ButtonPotion->activeSelf() && c.scene == std::string(Scenes::SampleScene));
        if (c.runesGoldGems)
            for (GameObject* b : { offers.ButtonRunes, offers.ButtonGold, offers.ButtonGems }) {
                EXPECT_FALSE(b->activeSelf());
            }
    }
}

}
