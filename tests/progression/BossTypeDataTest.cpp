/*
 * Checks the table that gives a boss level its resistance and strength. The tests compare the
 * built-in JSON text with the data file, check the balance rules of the parsed levels, and look up
 * levels outside the table. The last test feeds FromJson broken input and expects a message naming
 * the faulty entry and an untouched table.
 */
#include "progression/BossTypeData.h"
#include "content/progression/ProgressionDataText.h"

#include "EngineTest.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {
// A file that cannot be opened gives an empty string, not an error, so a wrong path shows up as a
// failed comparison.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

BossTypeData GameTable()
{
    BossTypeData data;
    std::string error;
    // EXPECT is used because gtest's ASSERT macros need a function that returns void. A failed
    // parse therefore still returns a table to the caller.
    EXPECT_TRUE(BossTypeData::FromJson(ProgressionDataText::Bosses(), data, error)) << error;
    return data;
}

TEST(BossTypeData, TheBuiltInTableIsTheDataFile)
{
    EXPECT_EQ(ProgressionDataText::Bosses(), ReadFile(SourceDir() + "/data/bosses.json"))
        << "run scripts/embed-data after editing data/bosses.json";
}

TEST(BossTypeData, EveryResistanceIsFollowedByALevelWithoutOneAndAllThreeRecur)
{
    BossTypeData data = GameTable();
    ASSERT_GE(data.Levels(), 60);
    // Levels count from 1, and the loop stops one short of the end because it also looks at the
    // following level.
    for (int level = 1; level < data.Levels(); ++level) {
        BossTypeItem here = data.At(level);
        if (here.id != BossTypeItem::NoAbility) {
            EXPECT_EQ(data.At(level + 1).id, BossTypeItem::NoAbility) << "level " << level + 1;
            EXPECT_GT(here.value, 0) << "level " << level;
        } else {
            EXPECT_EQ(here.value, 0) << "level " << level;
        }
    }
    // Within any twelve consecutive levels past the first ones, all three resistances appear.
    for (int start = 5; start + 12 <= data.Levels(); ++start) {
        bool seen[3] {};
        // Ids 0 to 2 are the resistances and index the array directly; 3 means no ability and is
        // skipped.
        for (int level = start; level < start + 12; ++level)
            if (int id = data.At(level).id; id < 3)
                seen[id] = true;
        EXPECT_TRUE(seen[0] && seen[1] && seen[2]) << "from level " << start;
    }
}

TEST(BossTypeData, LevelsPastTheTableRepeatIt)
{
    BossTypeData data = GameTable();
    int n = data.Levels();
    // The last level n is the delicate case: 2n must give level n again, where a plain remainder
    // would give 0. Levels below 1 and an empty table give no ability.
    for (int level : { 1, 5, 7, n })
        for (int lap : { 1, 2, 10 }) {
            EXPECT_EQ(data.At(level + lap * n).id, data.At(level).id) << level << " lap " << lap;
            EXPECT_EQ(data.At(level + lap * n).value, data.At(level).value) << level << " lap " << lap;
        }
    EXPECT_EQ(data.At(0).id, BossTypeItem::NoAbility);
    EXPECT_EQ(data.At(-4).id, BossTypeItem::NoAbility);
    EXPECT_EQ(BossTypeData {}.At(3).id, BossTypeItem::NoAbility);
}

TEST(BossTypeData, BadFilesAreRefusedWithTheEntryNamed)
{
    // The error is a part of the expected message and is looked up with find, so the real message
    // may hold more text.
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        { "[1, 2]", "not a JSON object" },
        { "{\"levels\": []}", "data/bosses.json: levels: must be a list that is not empty" },
        { "{\"levels\": [{\"level\": 1, \"id\": 3}]}", "data/bosses.json: levels[0].value: missing" },
        { "{\"levels\": [{\"level\": 1, \"id\": 3, \"value\": 0}, {\"level\": 3, \"id\": 0, \"value\": 5}]}",
            "data/bosses.json: levels[1].level: is 3, expected 2" },
        { "{\"levels\": [{\"level\": 1, \"id\": 4, \"value\": 0}]}",
            "data/bosses.json: levels[0].id: is 4; must be from 0 to 3" },
        { "{\"levels\": [{\"level\": 1, \"id\": 0, \"value\": 101}]}",
            "data/bosses.json: levels[0].value: is 101; must be from 0 to 100" },
        { "{\"levels\": [{\"level\": 1, \"id\": 0, \"value\": 1", "not a JSON object" },
    };
    for (const Case& c : cases) {
        BossTypeData data;
        // Index 0 is a filler so that level 1 sits at index 1. The known value 20 shows whether a
        // refused file changed anything.
        data.item = { {}, { 1, 20 } };
        std::string error;
        EXPECT_FALSE(BossTypeData::FromJson(c.text, data, error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        ASSERT_EQ(data.item.size(), 2u) << "a refused file leaves the table as it was";
        EXPECT_EQ(data.item[1].value, 20);
    }
}
}
