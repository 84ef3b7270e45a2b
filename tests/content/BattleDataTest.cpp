/*
 * Checks the battle data on its way from text to struct: the embedded text equals the JSON file in
 * the source tree, it parses into usable values, bad input is refused with a message naming the
 * key, and absent keys leave the defaults. FromJson reports success by its return value and fills
 * a target and an error string, so each parse here starts from a fresh pair.
 */
#include "EngineTest.h"

#include "content/battle/BattleData.h"
#include "content/battle/BattleDataText.h"

#include <fstream>
#include <sstream>

namespace {
// Binary mode leaves line endings as they are on disk, so the comparison is byte for byte. A file
// that cannot be opened gives an empty string, and a wrong path thus shows as a mismatch.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(BattleData, EmbeddedTextIsTheDataFile)
{
    EXPECT_EQ(BattleDataText::Battle(), ReadFile(SourceDir() + "/data/battle.json"));
}

TEST(BattleData, GameDataReads)
{
    BattleData d;
    std::string error;
    ASSERT_TRUE(BattleData::FromJson(BattleDataText::Battle(), d, error)) << error;
    ASSERT_GE(d.enemies.size(), 4u);
    // The parsed class is used directly as an index, which holds only while its values are 0, 1
    // and 2.
    bool classes[3] {};
    for (const auto& e : d.enemies)
        classes[e.classChar] = true;
    EXPECT_TRUE(classes[0] && classes[1] && classes[2]);
    EXPECT_EQ(d.spells.size(), 6u);
    EXPECT_EQ(d.arrowSpeed, 3.5f);
    EXPECT_GT(d.startPlusHealthEquip, 0) << "the player's health routine waits for health above 100";
}

TEST(BattleData, BadInputNamesTheKeyAndKeepsTheTarget)
{
    // Pairs an input with a fragment its error must contain. The first input is not an object at
    // all, so it has no key to name and expects the general wording.
    struct Case {
        const char* text;
        const char* key;
    };
    const Case cases[] = {
        { "[1, 2]", "not a JSON object" },
        { "{\"player\": {\"movementSpeed\": \"fast\"}}",
            "data/battle.json: player.movementSpeed: must be a whole number" },
        { "{\"arrowSpeed\": 0}", "data/battle.json: arrowSpeed: must be above 0" },
        { "{\"bodies\": {\"heroMass\": 0}}", "data/battle.json: bodies.heroMass: must be above 0" },
        { "{\"bodies\": {\"enemyGap\": 2}}", "data/battle.json: bodies.enemyGap: must be between 0 and 1" },
        { "{\"clips\": {\"Slash1H\": [0.4, 0.9]}}",
            "data/battle.json: clips.Slash1H: must be a length above 0 and an event time within it" },
        { "{\"enemies\": [{\"name\": \"Bat\", \"class\": \"Rogue\"}]}",
            "data/battle.json: enemies[0].class: must be \"Warrior\", \"Mage\" or \"Archer\"" },
        { "{\"enemies\": [{\"class\": \"Mage\"}]}", "data/battle.json: enemies[0].name: missing" },
        { "{\"spells\": {\"Explosion\": {\"radius\": true}}}",
            "data/battle.json: spells.Explosion.radius: must be a number" },
        { "{\"bolts\": [1, 2]}", "data/battle.json: bolts: must be a list of 3, not 2" },
    };
    for (const Case& c : cases) {
        BattleData d;
        // 42 differs from the default of 5, so a failed parse that reset or overwrote the target
        // would be noticed below.
        d.movementSpeed = 42;
        std::string error;
        EXPECT_FALSE(BattleData::FromJson(c.text, d, error)) << c.text;
        EXPECT_NE(error.find("data/battle.json"), std::string::npos) << error;
        EXPECT_NE(error.find(c.key), std::string::npos) << error;
        EXPECT_EQ(d.movementSpeed, 42);
    }
}

TEST(BattleData, MissingKeysKeepTheDefaults)
{
    BattleData d;
    std::string error;
    // An empty object is valid input, unlike the list refused above: nothing is set and the parse
    // succeeds.
    ASSERT_TRUE(BattleData::FromJson("{}", d, error)) << error;
    EXPECT_EQ(d.movementSpeed, 5);
    EXPECT_TRUE(d.enemies.empty());
}
}
