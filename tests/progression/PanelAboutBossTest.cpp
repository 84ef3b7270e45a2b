/*
 * Checks that the boss panel starts hidden and that opening it turns the boss id and value held in
 * GameState into the ability text.
 */
#include "ProgressionFixture.h"
#include "core/GameState.h"

#include "progression/PanelAboutBoss.h"
#include "progression/PanelSelectDiff.h"

#include "platform/GameObject.h"
#include "platform/UI.h"

#include <gtest/gtest.h>

namespace {
using PanelAboutBossTest = ProgressionFixture;

TEST_F(PanelAboutBossTest, ShowsThePublishedAbility)
{
    GameObject* holder = GameObject::Create("AboutBoss");
    // Kept inactive while the fields are filled in, because adding a component to an active object
    // runs its Awake at once.
    holder->SetActive(false);
    auto* about = holder->AddComponent<PanelAboutBoss>();
    about->Panel = GameObject::Create("Panel", holder);
    about->textInfo = GameObject::Create("Info", about->Panel)->AddComponent<Text>();
    holder->SetActive(true);
    EXPECT_FALSE(about->Panel->activeSelf()) << "created hidden";

    struct Case {
        int id, value;
        const char* text;
    };
    // Ids 0 to 2 name a resistance with its percentage. Ids 3 and -1 leave the bare label, and the
    // value 40 beside id 3 must not appear.
    const Case cases[] = {
        { 0, 25, "Ability: Magic Damage Resistance by <color=#FF4E4E>25</color> %" },
        { 1, 15, "Ability: Physical Damage Resistance by <color=#FF4E4E>15</color> %" },
        { 2, 60, "Ability: Poison Damage Resistance by <color=#FF4E4E>60</color> %" },
        { 3, 40, "Ability: " },
        { -1, 0, "Ability: " },
    };
    for (const Case& c : cases) {
        GameState::idBoss = c.id;
        GameState::valueBoss = c.value;
        // The panel is not closed between cases, so opening it again has to read GameState afresh.
        about->OpenPanel();
        EXPECT_EQ(about->textInfo->text, c.text);
        EXPECT_TRUE(about->Panel->activeSelf());
    }
}
}
