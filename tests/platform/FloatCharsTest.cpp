/*
 * Checks the conversions between numbers and text, first against written tables, then against
 * to_chars, from_chars and snprintf where the library has them. Shortest must give the fewest
 * characters that read back to the same value, General and Scientific follow printf's %g and %e,
 * and the parsers must use up the whole text or return nothing. The random comparisons have fixed
 * seeds, so a failure comes back on the next run.
 */
#include "platform/FloatChars.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>

// The texts the game's formats were written with, whichever library the build has: these cases
// run on every build, the browser's included.
TEST(FloatChars, ShortestTextIsTheStandardLibrarysShortestForm)
{
    struct FloatCase {
        float value;
        const char* text;
    };
    // The shorter of plain and exponent form wins, and plain wins a tie: 0.0001 has 6 characters
    // against 5 for 1e-04, while 0.001 and 1e-03 both have 5. The exponent has at least two
    // digits.
    const FloatCase floats[] = {
        { 0.0f, "0" },
        { -0.0f, "-0" },
        { 3.0f, "3" },
        { 0.1f, "0.1" },
        { -2.5f, "-2.5" },
        { 100.0f, "100" },
        { 1e-4f, "1e-04" },
        { 0.001f, "0.001" },
        { 1.5e-7f, "1.5e-07" },
        { 1e10f, "1e+10" },
        { 1e20f, "1e+20" },
        { 123456792.0f, "123456792" },
        { 16777216.0f, "16777216" },
        { 12345678.0f, "12345678" },
        { 1e-45f, "1e-45" },
        { 3.4028235e38f, "3.4028235e+38" },
        { std::numeric_limits<float>::infinity(), "inf" },
        { -std::numeric_limits<float>::infinity(), "-inf" },
    };
    for (const auto& c : floats)
        EXPECT_EQ(FloatChars::Shortest(c.value), c.text) << c.text;

    struct DoubleCase {
        double value;
        const char* text;
    };
    // 60.70000076293945 is what the float 60.7 becomes when widened, so as a double it must keep
    // its digits. The literal ending in 677 can't be held exactly; the nearest double ends in 680,
    // which is the text.
    const DoubleCase doubles[] = {
        { 0.0, "0" },
        { 60.70000076293945, "60.70000076293945" },
        { 123456789012345677.0, "123456789012345680" },
        { 1e15, "1e+15" },
        { 1e16, "1e+16" },
        { 1e22, "1e+22" },
        { 0.0001, "1e-04" },
        { 0.001, "0.001" },
        { 5e-324, "5e-324" },
        { 1e100, "1e+100" },
        { 1.7976931348623157e308, "1.7976931348623157e+308" },
    };
    for (const auto& c : doubles)
        EXPECT_EQ(FloatChars::Shortest(c.value), c.text) << c.text;
}

TEST(FloatChars, GeneralAndScientificAreThoseOfPrintf)
{
    // With seven significant digits an exponent of 7 reaches the precision, so %g turns to the
    // exponent form and rounds. It keeps plain digits down to an exponent of -4, so 0.0001 differs
    // here from Shortest.
    EXPECT_EQ(FloatChars::General(12345678.0, 7), "1.234568e+07");
    EXPECT_EQ(FloatChars::General(0.0001, 7), "0.0001");
    EXPECT_EQ(FloatChars::General(0.00001, 7), "1e-05");
    EXPECT_EQ(FloatChars::General(60.7f, 7), "60.7");
    EXPECT_EQ(FloatChars::Scientific(1234.5, 6), "1.234500e+03");
    EXPECT_EQ(FloatChars::Scientific(0.5, 2), "5.00e-01");
}

TEST(FloatChars, ReadsTheWholeTextOrNothing)
{
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    // "0x10" and "1e" begin with a readable 0 and 1 but leave characters over, so they are
    // refused. 1e-320 is still a subnormal double, while 1e-400 is too small and 1e400 too large.
    const Case cases[] = {
        { "1.5", 1.5 },
        { "-0.25", -0.25 },
        { "1e3", 1000 },
        { "1E+03", 1000 },
        { ".5", 0.5 },
        { "5.", 5 },
        { "1e-320", 1e-320 },
        { "", std::nullopt },
        { " 1", std::nullopt },
        { "1 ", std::nullopt },
        { "+1", std::nullopt },
        { "1,5", std::nullopt },
        { "0x10", std::nullopt },
        { "1e", std::nullopt },
        { "-", std::nullopt },
        { "1e400", std::nullopt },
        { "1e-400", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(FloatChars::ParseDouble(c.text), c.value) << '"' << c.text << '"';

    EXPECT_EQ(FloatChars::ParseFloat("3.4028235e38"), 3.4028235e38f);
    EXPECT_EQ(FloatChars::ParseFloat("1e39"), std::nullopt);
    EXPECT_EQ(FloatChars::ParseFloat("1e-50"), std::nullopt);
    // Zero digits make a real zero whatever the exponent, unlike 1e-50, which a float can't hold.
    EXPECT_EQ(FloatChars::ParseFloat("0e-50"), 0.0f);
    EXPECT_EQ(FloatChars::ParseFloat("Infinity"), std::numeric_limits<float>::infinity());
    EXPECT_EQ(FloatChars::ParseFloat("-inf"), -std::numeric_limits<float>::infinity());
    // NaN is unequal to itself, so it is tested with isnan instead of being compared.
    ASSERT_TRUE(FloatChars::ParseFloat("NaN").has_value());
    EXPECT_TRUE(std::isnan(*FloatChars::ParseFloat("nan")));
}

// Where the standard library has the floating-point conversions, the helper must agree with it
// on every value: random bit patterns of both types, in both directions.
#if defined(__cpp_lib_to_chars) && !defined(__EMSCRIPTEN__)
namespace {
// Bits must be as wide as T, since memcpy fills the value from it. Infinities and NaNs are
// skipped, so fewer than count values may be compared, and the loop ends once ten mismatches are
// reached.
template <typename T, typename Bits> void CompareWithStandard(int count, unsigned seed)
{
    std::mt19937_64 random(seed);
    int mismatches = 0;
    for (int i = 0; i < count && mismatches < 10; ++i) {
        const Bits bits = static_cast<Bits>(random());
        T value;
        std::memcpy(&value, &bits, sizeof value);
        if (!std::isfinite(value))
            continue;
        char buffer[64];
        const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
        // to_chars writes no terminating zero, so the end pointer gives the length.
        const std::string want(buffer, written.ptr);
        const std::string got = FloatChars::Shortest(value);
        if (got != want) {
            ++mismatches;
            ADD_FAILURE() << "Shortest: " << got << " instead of " << want;
        }
        // Back again, from the standard's text and from a printf text of other digits.
        for (const std::string& text : { want, FloatChars::General(static_cast<double>(value), 12) }) {
            T read {};
            const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), read);
            const bool readable = ec == std::errc() && end == text.data() + text.size();
            std::optional<T> parsed;
            if constexpr (sizeof(T) == sizeof(float))
                parsed = FloatChars::ParseFloat(text);
            else
                parsed = FloatChars::ParseDouble(text);
            // Once both sides agree on whether the text can be read, readable means that parsed
            // has a value, so the dereference is valid.
            if (parsed.has_value() != readable || (readable && *parsed != read)) {
                ++mismatches;
                ADD_FAILURE() << "Parse of " << text << " differs from from_chars";
            }
        }
    }
}
}

TEST(FloatChars, AgreesWithToCharsAndFromChars)
{
    CompareWithStandard<float, uint32_t>(200000, 1);
    CompareWithStandard<double, uint64_t>(200000, 2);
}

TEST(FloatChars, GeneralAndScientificAgreeWithPrintf)
{
    std::mt19937_64 random(3);
    for (int i = 0; i < 20000; ++i) {
        const uint64_t bits = random();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        if (!std::isfinite(value))
            continue;
        char buffer[512];
        std::snprintf(buffer, sizeof buffer, "%.7g", value);
        ASSERT_EQ(FloatChars::General(value, 7), buffer);
        std::snprintf(buffer, sizeof buffer, "%.6e", value);
        ASSERT_EQ(FloatChars::Scientific(value, 6), buffer);
    }
}

TEST(FloatChars, AgreesWithFromCharsOnTheEdgesOfTheRange)
{
    // The smallest float is about 1.4e-45. 7e-46 lies just under half of it, and
    // 3.4028235677973366e38 about halfway between the largest float and the next step, so rounding
    // decides whether these can be held.
    for (const char* text : { "1e-45", "1.4e-45", "7e-46", "1e-46", "3.4028236e38", "3.4028235677973366e38",
             "3.40282357e38", "1e-38", "1.17549435e-38", "123456789012345678901234567890", "0.000" }) {
        float want {};
        const auto [end, ec] = std::from_chars(text, text + std::strlen(text), want);
        const bool readable = ec == std::errc() && *end == '\0';
        const std::optional<float> parsed = FloatChars::ParseFloat(text);
        EXPECT_EQ(parsed.has_value(), readable) << text;
        if (parsed && readable) {
            EXPECT_EQ(*parsed, want) << text;
        }
    }
}
#endif
