/*
 * Checks VT::StringTransformation, which turns a float into short display text, by comparing its
 * results with exact strings: rounding and suffixes, the non-finite values, and the order of the
 * suffixes.
 */
#include "core/VT.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(VT, StringTransformationTable)
{
    struct Case {
        float value;
        const char* text;
    };
    // 999999 reads 1000K and not 1M because the suffix is settled before 999.999 is rounded.
    // Negative values get no suffix, only rounding, and -0.2 loses its sign.
    const Case cases[] = {
        { 0.0f, "0" },
        { 12.5f, "13" },
        { 12.4f, "12" },
        { 0.5f, "1" },
        { 999.0f, "999" },
        { 999.5f, "1000" },
        { 1000.0f, "1K" },
        { 1234.0f, "1.23K" },
        { 1235.0f, "1.24K" },
        { 1500.0f, "1.5K" },
        { 1.5e6f, "1.5M" },
        { 999999.0f, "1000K" },
        { 2.5e9f, "2.5B" },
        { 7.25e12f, "7.25T" },
        { 1e15f, "1Aa" },
        { 3.4028235e38f, "340.28Ah" },
        { -5e3f, "-5000" },
        { -12.5f, "-13" },
        { -0.2f, "0" },
        { -1.2345678e10f, "-12345680000" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(VT::StringTransformation(c.value), c.text) << c.value;
}

TEST(VT, SpecialValuesReturnAtOnce)
{
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(VT::StringTransformation(inf), "Infinity");
    EXPECT_EQ(VT::StringTransformation(-inf), "-Infinity");
    EXPECT_EQ(VT::StringTransformation(std::nanf("")), "NaN");
}

TEST(VT, EverySuffixInOrder)
{
    const char* expected[] = { "K", "M", "B", "T", "Aa", "Ab", "Ac", "Ad", "Ae", "Af", "Ag", "Ah" };
    float value = 2.0f;
    for (const char* suffix : expected) {
        // Twelve steps of 1000 from 2 end near 2e36, below the float maximum of about 3.4e38, so
        // no value turns infinite.
        value *= 1000.0f;
        EXPECT_EQ(VT::StringTransformation(value), std::string("2") + suffix) << value;
    }
}
