/*
 * Keeps the built-in progression numbers in step with their JSON data file and checks how the
 * reader treats good and bad text. The first test compares the two texts and spot-checks parsed
 * values. The second damages the good text in one place per case and expects a refusal that names
 * the key and leaves the target object alone.
 */
#include "items/ProgressionData.h"
#include "content/progression/ProgressionDataText.h"

#include "EngineTest.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {
// A file that cannot be opened gives an empty string, which then fails the comparison with the
// built-in text.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(ProgressionData, TheBuiltInNumbersAreTheDataFileAndRead)
{
    EXPECT_EQ(ProgressionDataText::Progression(), ReadFile(SourceDir() + "/data/progression.json"))
        << "run scripts/embed-data after editing data/progression.json";
    ProgressionData d;
    std::string error;
    ASSERT_TRUE(ProgressionData::FromJson(ProgressionDataText::Progression(), d, error)) << error;
    EXPECT_FLOAT_EQ(d.quests[1].factor, 4);
    EXPECT_EQ(d.craft[3].goldPerLevel, 12);
    EXPECT_EQ(d.upgrade[3].goldPerLevel, 20);
    EXPECT_EQ(d.floor, 7);
}

TEST(ProgressionData, BadFilesAreRefusedWithTheKeyNamed)
{
    std::string good { ProgressionDataText::Progression() };
    // Works on a copy and changes just the first match, so each case has one defect. A pattern
    // that is no longer in the data fails the expectation, and replace then throws, so these
    // patterns must follow edits to the data file.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        size_t at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return s.replace(at, from.size(), to);
    };
    struct Case {
        std::string text;
        const char* error;
    };
    const Case cases[] = {
        { "nope", "not a JSON object" },
        { replaced("{\"firstTarget\": 5,", "{\"firstTarget\": \"5\","),
            "data/progression.json: quests[1].firstTarget: must be a number" },
        { replaced("{\"firstTarget\": 1, \"reward\": 10, \"step\": 10, \"factor\": 0},", ""),
            "data/progression.json: quests: must be a list of 7, not 6" },
        { replaced("\"rarity\": \"Rare\", \"partsBase\"", "\"rarity\": \"Epic\", \"partsBase\""),
            "data/progression.json: craft.prices[1].rarity: must be \"Rare\"" },
        { replaced("\"floor\": 7", "\"floor\": 7.5"),
            "data/progression.json: upgrade.floor: must be a whole number" },
        { replaced("\"runesBase\": 30, \"goldPerLevel\": 20", "\"goldPerLevel\": 20"),
            "data/progression.json: upgrade.prices[3].runesBase: missing" },
    };
    for (const Case& c : cases) {
        ProgressionData d;
        // 99 differs from the 7 in the data, so a reader that fills the object before it finds the
        // error is caught.
        d.floor = 99;
        std::string error;
        EXPECT_FALSE(ProgressionData::FromJson(c.text, d, error)) << c.error;
        // A substring match, so the message may carry more text around the expected part.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_EQ(d.floor, 99) << "a refused file changes nothing";
    }
}
}
