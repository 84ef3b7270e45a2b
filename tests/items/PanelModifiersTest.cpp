/*
 * Checks how the rune buttons of the modifier panel arm, swap and disarm a rune before a battle.
 * Each click moves a rune between the counts in Currency::Rune and the armed state, which is held
 * in idAppoint and isActiveRune together. Stored preferences stay as they were until
 * GameManager::StartBattle writes the counts. The panel is assembled by hand, so its button
 * listeners are wired in SetUp too.
 */
#include "EngineTest.h"
#include "core/GameState.h"

#include "core/Currency.h"
#include "core/GameGPS.h"
#include "core/Tutorial.h"
#include "flow/GameManager.h"
#include "items/PanelModifiers.h"

#include "platform/GameObject.h"
#include "platform/UI.h"

#include <gtest/gtest.h>

namespace {
class PanelModifiersTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        Tutorial::isOverTut = true;
        GameObject* holder = GameObject::Create("Modifiers");
        // The holder stays inactive until the panel and all three rows are assigned, so the
        // component does not become active with null fields.
        holder->SetActive(false);
        m = holder->AddComponent<PanelModifiers>();
        m->Panel = GameObject::Create("Panel", holder);
        for (size_t i = 0; i < 3; ++i) {
            m->countModifier[i] = GameObject::Create("Count", m->Panel)->AddComponent<Text>();
            m->btnModifier[i] = GameObject::Create("Use", m->Panel)->AddComponent<Button>();
            // The index is captured by value because the listener runs long after the loop
            // variable is gone.
            m->btnModifier[i]->onClick.AddListener([this, i] { m->SelectRune(static_cast<int>(i)); });
            m->textButton[i]
                = GameObject::Create("Text", m->btnModifier[i]->gameObject())->AddComponent<Text>();
        }
        holder->SetActive(true);
    }

    // The defaulted comparison lets a test check label, usability and count of a whole row at
    // once.
    struct RuneButton {
        std::string label;
        bool usable;
        std::string count;
        bool operator==(const RuneButton&) const = default;
    };
    std::vector<RuneButton> Open()
    {
        m->OpenPanel();
        std::vector<RuneButton> out;
        for (size_t i = 0; i < 3; ++i)
            out.push_back(
                { m->textButton[i]->text, m->btnModifier[i]->interactable, m->countModifier[i]->text });
        return out;
    }

    PanelModifiers* m { nullptr };
};

TEST_F(PanelModifiersTest, ButtonsByCountAndArmedRune)
{
    Currency::Rune = { 2, 0, 1 };
    EXPECT_EQ(Open(),
        (std::vector<RuneButton> { { "Use", true, "2" }, { "Use", false, "0" }, { "Use", true, "1" } }));
    Currency::Rune = { 2, 1, 1 };
    Open();
    // This click takes the last rune, so the count drops from 1 to 0. The button must stay usable
    // all the same, or the armed rune could not be taken back.
    ASSERT_TRUE(m->btnModifier[1]->Click());
    EXPECT_FALSE(m->Panel->activeSelf());
    EXPECT_EQ(Open(),
        (std::vector<RuneButton> { { "Use", true, "2" }, { "Take away", true, "0" }, { "Use", true, "1" } }));
}

TEST_F(PanelModifiersTest, ArmingSwappingAndDisarmingStayInMemoryUntilTheBattleStarts)
{
    Currency::Rune = { 1, 0, 1 };
    GameGPS::SetInt("Rune0", 1);
    GameGPS::SetInt("Rune2", 1);
    Open();
    ASSERT_TRUE(m->btnModifier[0]->Click());
    EXPECT_EQ(PanelModifiers::idAppoint, 0);
    EXPECT_EQ(Currency::Rune, (std::array<int, 3> { 0, 0, 1 }));
    EXPECT_TRUE(GameState::isActiveRune[0]);

    Open();
    // Swapping returns the old rune before the end of the call: counts go from { 0, 0, 1 } to { 1,
    // 0, 0 }, with slot 0 refunded and slot 2 spent.
    ASSERT_TRUE(m->btnModifier[2]->Click());
    EXPECT_EQ(PanelModifiers::idAppoint, 2);
    EXPECT_EQ(Currency::Rune, (std::array<int, 3> { 1, 0, 0 })) << "the rare rune comes back";
    EXPECT_EQ(GameState::isActiveRune, (std::array<bool, 3> { false, false, true }));
    EXPECT_EQ(GameGPS::GetInt("Rune2"), 1) << "nothing is stored before the battle starts";

    Open();
    ASSERT_TRUE(m->btnModifier[2]->Click());
    EXPECT_EQ(PanelModifiers::idAppoint, PanelModifiers::None);
    EXPECT_EQ(Currency::Rune, (std::array<int, 3> { 1, 0, 1 }));
    EXPECT_EQ(GameState::isActiveRune, (std::array<bool, 3> { false, false, false }));

    Open();
    ASSERT_TRUE(m->btnModifier[2]->Click());
    GameManager::StartBattle(false);
    // The fallback of -1 tells a missing key from a stored 0. Rune2 was stored as 1 and becomes 0,
    // while Rune0 ends at 1 because its rune was refunded.
    EXPECT_EQ(GameGPS::GetInt("Rune2", -1), 0) << "the battle start spends the armed rune";
    EXPECT_EQ(GameGPS::GetInt("Rune0", -1), 1);
}

TEST_F(PanelModifiersTest, NoSuchRuneAndNoneLeft)
{
    // Indexes on both sides of the range 0 to 2 must be ignored without touching the counts or the
    // armed state.
    m->SelectRune(3);
    m->SelectRune(-1);
    // Without the rune, its button is unusable and a direct call arms nothing either.
    m->SelectRune(1);
    EXPECT_FALSE(GameState::isActiveRune[1]);
    EXPECT_EQ(PanelModifiers::idAppoint, PanelModifiers::None);
    EXPECT_EQ(Currency::Rune, (std::array<int, 3> {}));
}
}
