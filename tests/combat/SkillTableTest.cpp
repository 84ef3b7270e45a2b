/*
 * Tests the skill table read from JSON and its link to ActiveSpellManager. The embedded text must
 * equal the data file, and the manager's statics must start as copies of the table. Other tests
 * edit one piece of the game's text and read it back, to show that unlock order, texts, powers and
 * resistances follow the data rather than fixed ids. Broken edits must be refused with the key
 * named, leaving the table as it was.
 */
#include "CombatFixture.h"

#include "combat/CombatDataText.h"
#include "combat/SkillTable.h"

#include <fstream>
#include <sstream>

namespace {
// Reads in binary so that line endings are compared as they are. A file that cannot be opened
// gives an empty string, which then fails the comparison.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The game's file with one piece of text replaced; the piece must be there.
std::string Edited(const std::string& from, const std::string& to)
{
    std::string s { CombatDataText::Skills() };
    const size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? s : s.replace(at, from.size(), to);
}

// For texts that are expected to read. A refused text fails the check here, and the caller still
// gets a table, left at its defaults.
SkillTable Read(const std::string& text)
{
    SkillTable t;
    std::string error;
    EXPECT_TRUE(SkillTable::FromJson(text, t, error)) << error;
    return t;
}

class SkillTableTest : public CombatFixture { };

TEST_F(SkillTableTest, EmbeddedTextsAreTheDataFiles)
{
    EXPECT_EQ(CombatDataText::Skills(), ReadFile(SourceDir() + "/data/skills.json"))
        << "run scripts/embed-data after editing data/skills.json";
    EXPECT_EQ(CombatDataText::EnemyLevels(), ReadFile(SourceDir() + "/data/enemylevels.json"))
        << "run scripts/embed-data after editing data/enemylevels.json";
}

TEST_F(SkillTableTest, TheSkillManagerStartsFromTheTable)
{
    const SkillTable& t = SkillTable::Main();
    for (const auto& s : t.skills)
        EXPECT_FALSE(s.name.First().empty());
    // A fresh process: the statics are the table's, not numbers of their own.
    EXPECT_EQ(ActiveSpellManager::nameSkill, t.Names());
    EXPECT_EQ(ActiveSpellManager::startSpecialCD, t.Cooldowns());
    EXPECT_EQ(ActiveSpellManager::specialCD, t.Cooldowns());
    EXPECT_EQ(ActiveSpellManager::startDamageSpell, t.BasePowers());
    EXPECT_EQ(ActiveSpellManager::needLvlForSpell, t.NeedLevels());
    EXPECT_EQ(ActiveSpellManager::skillId, t.buttons);
    EXPECT_EQ(ActiveSpellManager::skillOpen, t.OpenFromStart());
    EXPECT_EQ(ActiveSpellManager::xDamageTimeActive, t.angerSeconds);
    // What the game changes in its live tables counts: the powers grow from them.
    ActiveSpellManager::startDamageSpell[3] = 7;
    EXPECT_EQ(ActiveSpellManager::Powers()[3], 7);
    Restart();
    EXPECT_EQ(ActiveSpellManager::startDamageSpell, t.BasePowers());
}

TEST_F(SkillTableTest, UnlockListFollowsTheUnlockLevels)
{
    // Stun moved from level 2 to 30: everything after it moves up one place, and it comes last.
    const SkillTable t
        = Read(Edited("\"needLevel\": 2, \"unlockLevel\": 2", "\"needLevel\": 2, \"unlockLevel\": 30"));
    // The index is a place in the list and the value a skill id. A 0 after the first place means
    // still locked, so only skills 0 and 1 are open here.
    EXPECT_EQ(t.OpenFromStart(), (std::array<int, 11> { 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0 }));
    std::array<int, 11> open = t.OpenFromStart();
    // At level 27 all but the moved skill are open, in order of their unlock levels, and the last
    // place is still 0. Level 30 then puts skill 3 there and leaves the others where they are.
    t.Unlock(27, open);
    EXPECT_EQ(open, (std::array<int, 11> { 0, 1, 2, 6, 4, 5, 7, 8, 9, 10, 0 }));
    t.Unlock(30, open);
    EXPECT_EQ(open[10], 3);
}

TEST_F(SkillTableTest, TextsByClassPowersAndKinds)
{
    // The edit turns skill 1 from Phys to Poison, so its resistance must become 2. A lookup tied
    // to the skill id would not notice.
    const SkillTable t = Read(
        Edited("\"kind\": \"Phys\",\n   \"description\": {", "\"kind\": \"Poison\",\n   \"description\": {"));
    const SkillTable::Skill& basic = t.skills[0];
    ASSERT_TRUE(basic.name.perClass());
    EXPECT_EQ(basic.name.First(), *basic.name.For(Warrior)) << "before a class is known, the Warrior's";
    EXPECT_EQ(basic.name.For(Mage), nullptr) << "a class not named keeps its text";
    EXPECT_NE(t.skills[2].name.For(Mage), nullptr) << "one text is every class's";
    // The cooldown is written with two decimals, 0.6 as 0.60 and 20 as 20.00, while the power is
    // inserted as the text it was given.
    EXPECT_EQ(SkillTable::Fill("a {power} b {cooldown} c", "12", 0.6f), "a 12 b 0.60 c");
    EXPECT_EQ(SkillTable::Fill("no power: {cooldown}", "12", 20), "no power: 20.00");
    EXPECT_EQ(t.ResistanceOf(1), 2) << "the kind decides the resistance";
    EXPECT_EQ(t.ResistanceOf(2), 0);
    // No resistance is -1, which is also the answer for an id past the last skill, so callers need
    // no range check of their own.
    EXPECT_EQ(t.ResistanceOf(3), -1);
    EXPECT_EQ(t.ResistanceOf(11), -1);
    // Grows apply in order: with every statistic 0 the power is the base; powerOf follows its
    // skill, the boost only the skills that take it.
    const auto p = t.Powers(t.BasePowers(), {}, 2);
    EXPECT_EQ(p[0], t.skills[0].power * 2);
    EXPECT_EQ(p[1], t.skills[1].power);
    EXPECT_EQ(p[10], p[0] * t.skills[10].powerOfTimes);
}

TEST_F(SkillTableTest, BadFilesAreRefusedWithTheKeyNamed)
{
    struct Case {
        std::string text;
        const char* error;
    };
    // Each edit breaks one rule. Ids must match their position because a skill's id is its index
    // in the list. A powerOf may name only a skill before its own, here 0 to 9, so that the power
    // it builds on is already worked out.
    const Case cases[] = {
        { "nope", "data/skills.json: not a JSON object" },
        { Edited("\"buttons\": [0, 1, 0, 0, 0]", "\"buttons\": [0, 1, 0, 0]"),
            "data/skills.json: buttons: must be a list of 5, not 4" },
        { Edited("\"buttons\": [0, 1, 0, 0, 0]", "\"buttons\": [0, 11, 0, 0, 0]"),
            "data/skills.json: buttons[1]: must be a skill id from 0 to 10" },
        { Edited("\"directedAnger\": {\"seconds\": 4, ", "\"directedAnger\": {"),
            "data/skills.json: directedAnger.seconds: missing" },
        { Edited("{\"id\": 2,", "{\"id\": 3,"),
            "data/skills.json: skills[2].id: is 3; the skills must be listed by id from 0" },
        { Edited("\"stat\": \"intellect\", \"divide\": 1.2", "\"stat\": \"wisdom\", \"divide\": 1.2"),
            "data/skills.json: skills[2].grows[0].stat: is \"wisdom\"; must be strength, defence, agility or "
            "intellect" },
        { Edited("\"divide\": 2.15", "\"divide\": 0"),
            "data/skills.json: skills[1].grows[0].divide: must not be 0" },
        { Edited("\"divide\": 2.15", "\"divide\": 2.15, \"times\": 2"),
            "data/skills.json: skills[1].grows[0]: must have one of divide and times" },
        { Edited("them <color=green>{power}", "them <color=green>{dmg}"),
            "data/skills.json: skills[2].description: may hold no braces but {power} and {cooldown}" },
        { Edited("\"Archer\": \"Shot\"", "\"Rogue\": \"Shot\""),
            "data/skills.json: skills[0].name.Rogue: is no class: Warrior, Mage or Archer" },
        { Edited("\"name\": \"Stun\"", "\"name\": \"\""),
            "data/skills.json: skills[3].name: must not be empty" },
        { Edited("\"kind\": \"Phys\",\n   \"description\": {", "\"kind\": \"Fire\",\n   \"description\": {"),
            "data/skills.json: skills[1].kind: is \"Fire\"; must be Phys, Magic or Poison" },
        { Edited("\"powerOf\": {\"skill\": 0", "\"powerOf\": {\"skill\": 10"),
            "data/skills.json: skills[10].powerOf.skill: is 10; must be from 0 to 9" },
        { Edited("\"cooldown\": 10, \"power\": 2", "\"cooldown\": -1, \"power\": 2"),
            "data/skills.json: skills[3].cooldown: is -1; must be from 0 to 1000000" },
        { Edited("\"needLevel\": 7, ", ""), "data/skills.json: skills[4].needLevel: missing" },
    };
    for (const Case& c : cases) {
        SkillTable t;
        // The 99 marks the table, so a reader that stored values before it had checked the whole
        // file would overwrite it.
        t.angerSeconds = 99;
        std::string error;
        EXPECT_FALSE(SkillTable::FromJson(c.text, t, error)) << c.error;
        EXPECT_EQ(error.substr(0, std::string(c.error).size()), c.error) << error;
        EXPECT_EQ(t.angerSeconds, 99) << "a refused file changes nothing";
    }
}
}
