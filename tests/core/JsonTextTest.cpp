// The JSON string writer of the profile and the bag: whatever is stored reads back the same.
#include "core/JsonText.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace {
std::string Written(const std::string& value)
{
    std::string out;
    JsonText::AppendString(out, value);
    return out;
}

std::string ReadBack(const std::string& json)
{
    auto parsed = nlohmann::json::parse(json, nullptr, false);
    return parsed.is_string() ? parsed.get<std::string>() : "<not a JSON string: " + json + ">";
}
}

TEST(JsonTextTest, EveryCharacterReadsBackWhereverItStands)
{
    // Plain text is skipped eight bytes at a time; a character that needs escaping, or a
    // multi-byte one, must be seen at every place of such a word and across two of them.
    const std::string specials[] = { "\"", "\\", "\n", "\t", "\b", "\f", "\r", std::string(1, '\x01'), "\x1f",
        "\x7f", "é", "€", "🙂", "/" };
    for (const auto& special : specials)
        for (size_t at = 0; at < 19; ++at) {
            std::string value = std::string(at, 'a') + special + std::string(19 - at, 'b');
            EXPECT_EQ(ReadBack(Written(value)), value) << "at " << at;
        }
    EXPECT_EQ(Written("plain text"), "\"plain text\"");
    EXPECT_EQ(Written("a\"b\\c\nd\x01"), "\"a\\\"b\\\\c\\nd\\u0001\"");
    EXPECT_EQ(Written(""), "\"\"");
}

TEST(JsonTextTest, BytesThatAreNotUtf8BecomeReplacementCharacters)
{
    struct Case {
        std::string value;
        std::string readsAs;
    };
    const Case cases[] = {
        { "abcdefgh\xff"
          "ijklmnop",
            "abcdefgh\xEF\xBF\xBDijklmnop" },
        { "\xc3", "\xEF\xBF\xBD" },
        { "aaaaaaa\xe2\x82", "aaaaaaa\xEF\xBF\xBD\xEF\xBF\xBD" },
        { "\xed\xa0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadBack(Written(c.value)), c.readsAs);
}
