/*
 * Drives the quest list through a panel built from bare widgets and checks how targets, rewards,
 * counters and the notice move together. Counted quests advance through Quests::CountEvent, the
 * level and arena quests through GameState. Opening the panel refreshes its rows, and a button
 * click runs Claim, which pays, raises the target and refreshes the row again. Progress, targets
 * and claim counts are static members of Quests, so they outlive a panel and carry over between
 * the steps of a test.
 */
#include "ProgressionFixture.h"
#include "core/GameState.h"

#include "core/Currency.h"
#include "core/UIScript.h"
#include "progression/Quests.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/UI.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
class QuestsTest : public ProgressionFixture {
protected:
    // A quest panel with every widget, as the hub builds it.
    Quests* MakePanel()
    {
        GameObject* holder = GameObject::Create("Quests");
        // The holder stays inactive until the widgets are assigned, so the component does not
        // start with its row pointers unset.
        holder->SetActive(false);
        auto* q = holder->AddComponent<Quests>();
        q->Panel = GameObject::Create("Panel", holder);
        for (size_t i = 0; i < Quests::Count; ++i) {
            GameObject* row = GameObject::Create("Row" + std::to_string(i), q->Panel);
            q->btn[i] = GameObject::Create("Claim", row)->AddComponent<Button>();
            // The row index is captured by value because the listener outlives the loop; a
            // reference to i would dangle by the first click.
            q->btn[i]->onClick.AddListener([q, i] { q->Claim(static_cast<int>(i)); });
            q->Notif[i] = GameObject::Create("Notif", row);
            q->textInfo[i] = GameObject::Create("Info", row)->AddComponent<Text>();
            q->textReward[i] = GameObject::Create("Reward", row)->AddComponent<Text>();
            q->textProgress[i] = GameObject::Create("Progress", row)->AddComponent<Text>();
            q->slider[i] = GameObject::Create("Bar", row)->AddComponent<Slider>();
        }
        holder->SetActive(true);
        return q;
    }

    // Raises a counter until its quest is claimable, claims it and returns the targets seen.
    std::vector<float> ClaimRepeatedly(Quests* q, int quest, int claims)
    {
        // Ends up with claims + 1 entries: the target before each claim and the one left after the
        // last.
        std::vector<float> targets;
        for (int c = 0; c < claims; ++c) {
            targets.push_back(Quests::statQuest[static_cast<size_t>(quest)]);
            // A claim does not spend progress, so the loop adds just the difference: for kills
            // with targets 5 and 20 it counts 5 events, then 15 more. The quest must be one that
            // CountEvent accepts; with quest 0 on a fresh profile the loop would not end.
            while (!Quests::Claimable(quest))
                Quests::CountEvent(quest);
            q->OpenPanel();
            EXPECT_TRUE(q->btn[static_cast<size_t>(quest)]->Click());
        }
        targets.push_back(Quests::statQuest[static_cast<size_t>(quest)]);
        return targets;
    }
};

// Kills multiply the target by 4, crafts, upgrades and disassemblies double it, and ad views add
// 7, so 2 becomes 9 and then 16.
TEST_F(QuestsTest, RepeatedClaimsMoveTheTargetsByEachQuestsRule)
{
    struct Case {
        int quest;
        std::vector<float> targets;
    };
    const Case cases[] = {
        { Quests::Kills, { 5, 20, 80, 320 } },
        { Quests::Crafts, { 2, 4, 8 } },
        { Quests::Upgrades, { 2, 4, 8 } },
        { Quests::Disassemblies, { 3, 6, 12 } },
        { Quests::AdViews, { 2, 9, 16 } },
    };
    Quests* q = MakePanel();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quest);
        // The list begins with the starting target, so it takes one claim fewer than it has
        // entries, and lvlQuest ends at that number of claims.
        auto seen = ClaimRepeatedly(q, c.quest, static_cast<int>(c.targets.size()) - 1);
        EXPECT_EQ(seen, c.targets);
        EXPECT_EQ(Quests::lvlQuest[static_cast<size_t>(c.quest)], static_cast<int>(c.targets.size()) - 1);
    }
}

TEST_F(QuestsTest, ClaimsPayTheirRewardsAndTheRareRuneIsSavedAtOnce)
{
    Quests* q = MakePanel();
    ClaimRepeatedly(q, Quests::Kills, 2);
    // Gold adds up over the test: two kill claims bring 500 and the upgrade claim 300 more, so the
    // later 800 depends on this order.
    EXPECT_FLOAT_EQ(Currency::gold, 500);
    ClaimRepeatedly(q, Quests::Crafts, 1);
    EXPECT_EQ(Currency::legEssence, 2);
    ClaimRepeatedly(q, Quests::Upgrades, 1);
    EXPECT_FLOAT_EQ(Currency::gold, 800);
    ClaimRepeatedly(q, Quests::Disassemblies, 1);
    EXPECT_EQ(Currency::Rune[0], 1);
    // No Save call comes before this read, so the claim itself has to store the rune.
    EXPECT_EQ(GameGPS::GetInt("Rune0"), 1);
    ClaimRepeatedly(q, Quests::AdViews, 1);
    EXPECT_EQ(Currency::gems, 15);
}

TEST_F(QuestsTest, CompletedLevelsQuestFollowsTheHighestUnlockedLevel)
{
    Quests* q = MakePanel();
    q->OpenPanel();
    // Progress here is lvlMax - 1: a fresh profile has level 1 unlocked and none completed, giving
    // 0 of 1, and lvlMax 2 gives 1 of 1.
    EXPECT_FALSE(q->btn[0]->interactable);
    EXPECT_EQ(q->textInfo[0]->text, "Complete 1 Levels");
    EXPECT_EQ(q->textProgress[0]->text, "0/1");

    GameState::lvlMax = 2;
    q->OpenPanel();
    ASSERT_TRUE(q->btn[0]->Click());
    EXPECT_EQ(Currency::gems, 10);
    // The target grows by 10, and the row shows it without another OpenPanel because Claim redraws
    // it.
    EXPECT_FLOAT_EQ(Quests::statQuest[0], 11);
    EXPECT_EQ(q->textInfo[0]->text, "Complete 11 Levels");
    EXPECT_FALSE(q->btn[0]->interactable);
    EXPECT_FALSE(q->Notif[0]->activeSelf());
}

TEST_F(QuestsTest, ArenaRecordQuest)
{
    Quests* q = MakePanel();
    // Unlike the level quest, the record counts as it stands: 1 falls short of the target of 2,
    // and 2 meets it. The claim then adds 4.
    GameState::recordLvlArena = 1;
    q->OpenPanel();
    EXPECT_FALSE(q->btn[2]->interactable);
    GameState::recordLvlArena = 2;
    q->OpenPanel();
    EXPECT_TRUE(q->Notif[2]->activeSelf());
    ASSERT_TRUE(q->btn[2]->Click());
    EXPECT_EQ(Currency::runeUpgrade, 30);
    EXPECT_FLOAT_EQ(Quests::statQuest[2], 6);
    EXPECT_EQ(q->textInfo[2]->text, "Reach Arena Level 6");
}

TEST_F(QuestsTest, TheNoticeIsRaisedByCountsAndClearedOnlyByClosing)
{
    Quests* q = MakePanel();
    EXPECT_FALSE(UIScript::isNotifQuest);
    // Crafts start with a target of 2, so the first count leaves the notice down and the second
    // raises it.
    Quests::CountEvent(Quests::Crafts);
    EXPECT_FALSE(UIScript::isNotifQuest);
    Quests::CountEvent(Quests::Crafts);
    EXPECT_TRUE(UIScript::isNotifQuest);

    q->OpenPanel();
    ASSERT_TRUE(q->btn[Quests::Crafts]->Click());
    // Claiming and counting leave the notice as it is; only closing the panel settles it.
    EXPECT_TRUE(UIScript::isNotifQuest);
    Quests::CountEvent(Quests::Upgrades);
    EXPECT_TRUE(UIScript::isNotifQuest);
    // Crafts now stand at 2 of 4 and upgrades at 1 of 2, so nothing is claimable and closing
    // lowers the notice.
    q->ClosePanel();
    EXPECT_FALSE(UIScript::isNotifQuest);
    EXPECT_FALSE(q->Panel->activeSelf());
}

TEST_F(QuestsTest, KillsAreCountedWithoutRaisingTheNotice)
{
    MakePanel();
    for (int i = 0; i < 5; ++i)
        Quests::CountEvent(Quests::Kills);
    EXPECT_EQ(GameGPS::GetInt("DeathCountMobs"), 5);
    EXPECT_TRUE(Quests::Claimable(Quests::Kills));
    EXPECT_FALSE(UIScript::isNotifQuest);
}

TEST_F(QuestsTest, ACountBeforeAnyPanelAddsToTheStoredTotal)
{
    // With no panel to load the counters, CountEvent has to continue from the stored value: 4
    // becomes 5, not 1. The row then reads 5/2, as progress is not capped at the target.
    GameGPS::SetInt("CraftItemsCount", 4);
    Quests::CountEvent(Quests::Crafts);
    EXPECT_EQ(GameGPS::GetInt("CraftItemsCount"), 5);
    Quests* q = MakePanel();
    q->OpenPanel();
    EXPECT_EQ(q->textProgress[Quests::Crafts]->text, "5/2");
}

TEST_F(QuestsTest, AClaimThatIsNotDueIsRefused)
{
    Quests* q = MakePanel();
    Quests::CountEvent(Quests::Crafts);
    // Calling Claim directly bypasses the button and exercises its own checks: one craft of two is
    // not due, and 9 is no quest at all.
    q->Claim(Quests::Crafts);
    q->Claim(9);
    EXPECT_EQ(Currency::legEssence, 0);
    EXPECT_FLOAT_EQ(Quests::statQuest[Quests::Crafts], 2);
    EXPECT_EQ(Quests::lvlQuest[Quests::Crafts], 0);
    EXPECT_TRUE(Log::Contains("Quests: quest 3 is not claimable (1 of 2)"));
    EXPECT_TRUE(Log::Contains("Quests: no quest 9 to claim"));
}

TEST_F(QuestsTest, NotACounter)
{
    // Quest 0 takes its progress from the unlocked level and 7 is no counter, so both are logged
    // and leave the progress array at zero.
    Quests::CountEvent(0);
    Quests::CountEvent(7);
    EXPECT_TRUE(Log::Contains("Quests: 0 is not a quest counter"));
    EXPECT_TRUE(Log::Contains("Quests: 7 is not a quest counter"));
    EXPECT_EQ(Quests::curProgress, (std::array<int, Quests::Count> {}));
}

TEST_F(QuestsTest, TargetsClaimsAndCountersSurviveARestart)
{
    Quests* q = MakePanel();
    ClaimRepeatedly(q, Quests::Kills, 2);
    Quests::CountEvent(Quests::AdViews);
    GameGPS::Save();

    RestartAndLoad();
    MakePanel();
    // Two claims moved the target from 5 through 20 to 80 while the counter stayed at 20. Crafts
    // had no event and come back with their starting target.
    EXPECT_FLOAT_EQ(Quests::statQuest[Quests::Kills], 80);
    EXPECT_EQ(Quests::lvlQuest[Quests::Kills], 2);
    EXPECT_EQ(Quests::curProgress[Quests::Kills], 20);
    EXPECT_EQ(Quests::curProgress[Quests::AdViews], 1);
    EXPECT_FLOAT_EQ(Quests::statQuest[Quests::Crafts], 2);
}
}
