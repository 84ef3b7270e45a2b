/*
 * Pins how floats and ints become text and come back. Format gives at most seven significant
 * digits, so a round trip may change the number, while Parse and ParseInt return an empty optional
 * for text they refuse. The tests are independent of each other; only the locale test touches
 * process-wide state.
 */
#include "core/FloatText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

TEST(FloatText, FormatsGeneralFormWithSevenSignificantDigits)
{
    struct Case {
        float value;
        const char* text;
    };
    // 1234567 fits in seven digits and stays plain, while 1e7 needs eight and switches to exponent
    // form, as 0.00001 does at the small end.
    const Case cases[] = {
        { 0.0f, "0" },
        { 1.0f, "1" },
        { -2.5f, "-2.5" },
        { 0.1f, "0.1" },
        { 1234567.0f, "1234567" },
        { 12345678.0f, "1.234568E+07" },
        { 1.2345678e7f, "1.234568E+07" },
        { 1e7f, "1E+07" },
        { 0.0001f, "0.0001" },
        { 0.00001f, "1E-05" },
        { 3.4028235e38f, "3.402823E+38" },
        { 60.7f, "60.7" },
        { 1.0f / 3.0f, "0.3333333" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(FloatText::Format(c.value), c.text) << c.value;
}

TEST(FloatText, SpecialValuesHaveWordsThatReadBack)
{
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(FloatText::Format(inf), "Infinity");
    EXPECT_EQ(FloatText::Format(-inf), "-Infinity");
    EXPECT_EQ(FloatText::Format(std::nanf("")), "NaN");
    EXPECT_EQ(FloatText::Parse("Infinity"), inf);
    EXPECT_EQ(FloatText::Parse("-Infinity"), -inf);
    ASSERT_TRUE(FloatText::Parse("NaN").has_value());
    // NaN is unequal even to itself, so isnan replaces a comparison.
    EXPECT_TRUE(std::isnan(*FloatText::Parse("NaN")));
}

TEST(FloatText, ParsesDecimalAndExponentTextAndRefusesTheRest)
{
    struct Case {
        const char* text;
        std::optional<float> value;
    };
    // Spaces around a number are accepted. 1e39 lies beyond the largest float, about 3.4e38, and
    // is refused instead of becoming infinity.
    const Case cases[] = {
        { "1.234568E+07", 1.234568e7f },
        { "1.234568e+07", 1.234568e7f },
        { "  42.5 ", 42.5f },
        { "+3", 3.0f },
        { "-0.25", -0.25f },
        { "7", 7.0f },
        { "", std::nullopt },
        { "   ", std::nullopt },
        { "abc", std::nullopt },
        { "1,5", std::nullopt },
        { "1.5x", std::nullopt },
        { "+-1", std::nullopt },
        { "1e39", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(FloatText::Parse(c.text), c.value) << '"' << c.text << '"';
}

TEST(FloatText, ReadingBackGivesTheSevenDigitValueNotTheOriginal)
{
    const float original = 1.2345678e7f;
    auto back = FloatText::Parse(FloatText::Format(original));
    ASSERT_TRUE(back.has_value());
    // 12345678 is written as 1.234568E+07 and reads back as 12345680, two above the original.
    EXPECT_EQ(*back, 1.234568e7f);
    EXPECT_NE(*back, original);
}

TEST(FloatText, IgnoresTheProcessLocale)
{
    // A locale with a decimal comma must not change the profile's text.
    bool found = false;
    for (const char* name : { "de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8" })
        if (std::setlocale(LC_NUMERIC, name) && std::localeconv()->decimal_point[0] == ',') {
            found = true;
            break;
        }
    if (!found)
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    EXPECT_EQ(FloatText::Format(1.5f), "1.5");
    EXPECT_EQ(FloatText::Parse("1.5"), 1.5f);
    // The locale belongs to the whole process, so later tests would inherit the decimal comma
    // without this.
    std::setlocale(LC_NUMERIC, "C");
}

TEST(FloatText, IntegerTextAndParse)
{
    EXPECT_EQ(FloatText::FormatInt(-2), "-2");
    EXPECT_EQ(FloatText::FormatInt(0), "0");
    struct Case {
        const char* text;
        std::optional<int> value;
    };
    // The lowest int is spelled as a subtraction because 2147483648 does not fit an int literal.
    // One step past the highest int must be refused, not wrapped.
    const Case cases[] = {
        { "12", 12 },
        { " -7 ", -7 },
        { "+5", 5 },
        { "2147483647", 2147483647 },
        { "-2147483648", -2147483647 - 1 },
        { "2147483648", std::nullopt },
        { "1.5", std::nullopt },
        { "abc", std::nullopt },
        { "", std::nullopt },
        { "0x10", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(FloatText::ParseInt(c.text), c.value) << '"' << c.text << '"';
}
