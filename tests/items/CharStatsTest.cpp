/*
 * Checks the character sheet in two steps: first the plain rules for dodge and its text, then the
 * lines OpenPanel() writes from the static spell totals and the player's unit. The rules need no
 * scene, while the fixture builds a tagged player and a sheet with its panel and text fields.
 * Health comes from the player's CombatUnit, or from the spell manager when there is none.
 */
#include "EngineTest.h"

#include "combat/ActiveSpellManager.h"
#include "combat/CombatUnit.h"
#include "content/InstallContent.h"
#include "core/VT.h"
#include "items/CharStats.h"

#include "platform/GameObject.h"
#include "platform/UI.h"

#include <gtest/gtest.h>

namespace {
TEST(CharStatsRules, DodgeFromAgility)
{
    // Up to 100 agility each point gives 0.1%, and beyond that 0.025%: 180 gives 10 + 80 * 0.025 =
    // 12. The result is not capped, as 2000 gives 57.5.
    const std::pair<float, float> cases[]
        = { { 0, 0 }, { 50, 5 }, { 75, 7.5f }, { 100, 10 }, { 180, 12 }, { 780, 27 }, { 2000, 57.5f } };
    for (auto [agility, dodge] : cases)
        EXPECT_FLOAT_EQ(CharStats::Dodge(agility), dodge) << agility;
}

TEST(CharStatsRules, DodgeTexts)
{
    // The cap of 27 belongs to the text and is tested before rounding, so 26.96 shows as 27%
    // without the MAX mark. One decimal is kept, a trailing zero is dropped and halves round up:
    // 12.25 becomes 12.3.
    const std::pair<float, const char*> cases[] = {
        { 10, "Dodge Chance: <color=#D2FF00>10%" },
        { 7.5f, "Dodge Chance: <color=#D2FF00>7.5%" },
        { 12.25f, "Dodge Chance: <color=#D2FF00>12.3%" },
        { 0, "Dodge Chance: <color=#D2FF00>0%" },
        { 26.96f, "Dodge Chance: <color=#D2FF00>27%" },
        { 27, "Dodge Chance: <color=#D2FF00>27%</color> (MAX)" },
        { 57.5f, "Dodge Chance: <color=#D2FF00>27%</color> (MAX)" },
    };
    for (auto [dodge, text] : cases)
        EXPECT_EQ(CharStats::DodgeText(dodge), text) << dodge;
}

class CharStatsTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        InstallContent();
        player = GameObject::Create("Hero");
        // The sheet is given no pointer to this object; the tag is what marks it as the player.
        player->tag = "Player";
        GameObject* holder = GameObject::Create("Character");
        sheet = holder->AddComponent<CharStats>();
        sheet->Panel = GameObject::Create("Panel", holder);
        // Addresses of the sheet's own fields, so the loop can create and assign all of them.
        Text** texts[] = { &sheet->textHealth, &sheet->textDamage, &sheet->textStrength, &sheet->textDefense,
            &sheet->textAgility, &sheet->textIntelligence, &sheet->textArmor, &sheet->textDodge };
        for (Text** t : texts)
            *t = GameObject::Create("Text", sheet->Panel)->AddComponent<Text>();
        Tick();
    }

    GameObject* player { nullptr };
    CharStats* sheet { nullptr };
};

TEST_F(CharStatsTest, ArmourByClassAndTheStatLines)
{
    ActiveSpellManager::mainDamage = 21;
    ActiveSpellManager::mainDef = 100;
    ActiveSpellManager::mainAgility = 180;
    ActiveSpellManager::mainIntellect = 4;
    auto* unit = player->AddComponent<CombatUnit>();
    unit->StartHealth = 1100;
    EXPECT_FALSE(sheet->Panel->activeSelf());
    const std::pair<int, const char*> classes[] = { { 0, "Armor: <color=#C25DF8>80" },
        { 1, "Armor: <color=#C25DF8>90" }, { 2, "Armor: <color=#C25DF8>90" } };
    for (auto [classChar, armour] : classes) {
        // With a defense of 100, class 0 keeps 80 as armor and classes 1 and 2 keep 90. Calling
        // OpenPanel() again for each class also shows that an open panel is refreshed.
        unit->curClass = static_cast<ClassChar>(classChar);
        sheet->OpenPanel();
        EXPECT_EQ(sheet->textArmor->text, armour) << classChar;
    }
    EXPECT_TRUE(sheet->Panel->activeSelf());
    EXPECT_EQ(sheet->textStrength->text, "Strength: <color=#FF3E88>21");
    EXPECT_EQ(sheet->textDefense->text, "Defense: <color=#4BB0FD>100");
    EXPECT_EQ(sheet->textAgility->text, "Agility: <color=#00FF3D>180");
    EXPECT_EQ(sheet->textIntelligence->text, "Intelligence: <color=#426EFF>4");
    EXPECT_EQ(sheet->textDodge->text, "Dodge Chance: <color=#D2FF00>12%");
    // The 1100 health of the unit is shortened to 1.1K.
    EXPECT_EQ(sheet->textHealth->text, "Health: <color=green>1.1K");
}
}

namespace {
TEST_F(CharStatsTest, WithoutAPlayerUnitTheHealthIsTheSkillManagersOwn)
{
    ActiveSpellManager::mainDef = 10;
    // The tagged player exists here but has no CombatUnit, which is what leads to the fallback.
    GameObject::Create("SpellManager")->AddComponent<ActiveSpellManager>();
    Tick(2);
    ASSERT_NE(ActiveSpellManager::instance, nullptr);
    EXPECT_GE(ActiveSpellManager::instance->plusHealthEquip, 100);
    sheet->OpenPanel();
    // The fallback adds a base of 100 to the equipment's health. The expected text uses the same
    // formatter, so this tests the sum and not the number format.
    EXPECT_EQ(sheet->textHealth->text,
        "Health: <color=green>"
            + VT::StringTransformation(ActiveSpellManager::instance->plusHealthEquip + 100));
}
}
