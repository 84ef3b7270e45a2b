/*
 * Checks that rich text markup splits into lines of styled runs, and that the same markup reads
 * correctly once its tags are stripped. A table of strings goes through both Plain and Parse, so
 * the two must agree on what counts as a tag. Two smaller tests cover bold, size, base alpha and
 * line breaks, and the mode that leaves tags as text.
 */
#include "platform/RichText.h"

#include <gtest/gtest.h>

namespace {
const Color kGreen { 0, 0.8f, 0.2f, 1 };
// Equals #4796FF from the cases below: 0x47 is 71, 0x96 is 150 and 0xFF is 255, each over 255.
const Color kBlue { 71 / 255.f, 150 / 255.f, 1, 1 };

// What a reader sees of a text: the plain words, and the style of each run of the first line.
struct Case {
    const char* name;
    const char* text;
    const char* plain;
    std::vector<std::pair<std::string, Color>> runs; // first line: text and colour
};

TEST(RichText, TagsAreReadTheSameByEveryReader)
{
    // A change of style ends a run even when the colour stays the same, so "3", the space and "x"
    // are three white runs. A dropped closing tag changes nothing, so "ab" stays one run.
    const Case cases[] = {
        { "plain text", "Sword", "Sword", { { "Sword", Color::White() } } },
        { "named colour", "<color=green>Rare</color> sword", "Rare sword",
            { { "Rare", kGreen }, { " sword", Color::White() } } },
        { "hex colour, quoted", "<color=\"#4796FF\">Blue</color>", "Blue", { { "Blue", kBlue } } },
        { "nested colours pop back", "<color=green>a<color=#4796FF>b</color>c</color>", "abc",
            { { "a", kGreen }, { "b", kBlue }, { "c", kGreen } } },
        { "bold and italic are tags", "<b>3</b> <i>x</i>", "3 x",
            { { "3", Color::White() }, { " ", Color::White() }, { "x", Color::White() } } },
        // A tag that only starts like a known one is text, for every reader alike.
        { "unknown tags stay text", "<br> <bold>x</bold> <colour=red>", "<br> <bold>x</bold> <colour=red>",
            { { "<br> <bold>x</bold> <colour=red>", Color::White() } } },
        { "a lone angle bracket is text", "1<2 and 3>2", "1<2 and 3>2",
            { { "1<2 and 3>2", Color::White() } } },
        { "an unknown colour name keeps the colour", "<color=mauve>x</color>", "x",
            { { "x", Color::White() } } },
        { "a bad hex value is no colour", "<color=#12345>x</color>", "x", { { "x", Color::White() } } },
        { "a closing tag without its opening is dropped", "a</color>b", "ab", { { "ab", Color::White() } } },
        { "size tags", "<size=30>big</size>", "big", { { "big", Color::White() } } },
        { "a size that is no number is text", "<size=big>x</size>", "<size=big>x",
            { { "<size=big>x", Color::White() } } },
        { "line breaks split lines", "<color=green>a\nb</color>", "a\nb", { { "a", kGreen } } },
        { "empty", "", "", {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RichText::Plain(c.text), c.plain);
        const auto lines = RichText::Parse(c.text, Color::White());
        // Even an empty string must give one line, which then holds no runs.
        ASSERT_FALSE(lines.empty());
        ASSERT_EQ(lines[0].size(), c.runs.size());
        for (size_t i = 0; i < c.runs.size(); ++i) {
            EXPECT_EQ(lines[0][i].text, c.runs[i].first);
            EXPECT_EQ(lines[0][i].color, c.runs[i].second);
        }
    }
}

TEST(RichText, StylesAndLines)
{
    // The space between the two tags is a run of its own, so the sized "2" is the third run.
    const auto lines = RichText::Parse("<b>Lv</b> <size=20>2</size>\n<color=green>ok", { 1, 1, 1, 0.5f });
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_EQ(lines[0].size(), 3u);
    EXPECT_TRUE(lines[0][0].bold);
    EXPECT_FALSE(lines[0][1].bold);
    EXPECT_EQ(lines[0][2].size, 20);
    // The base alpha fades a tag's colour too; an unclosed tag lasts to the end.
    ASSERT_EQ(lines[1].size(), 1u);
    EXPECT_FLOAT_EQ(lines[1][0].color.a, 0.5f);
    EXPECT_EQ(lines[1][0].color.g, kGreen.g);
}

TEST(RichText, WithoutRichTheTagsAreText)
{
    // The third argument makes the text bold from the start, with no tag involved; the fourth
    // turns tag reading off.
    const auto lines = RichText::Parse("<color=green>x</color>", Color::White(), true, false);
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0].size(), 1u);
    EXPECT_EQ(lines[0][0].text, "<color=green>x</color>");
    EXPECT_TRUE(lines[0][0].bold);
}
}
