/*
 * Turns floats and ints into the store's text and back. Both parsers trim blanks and drop one
 * leading plus before they read the digits, and return nothing for empty text, which GameGPS then
 * takes as 0.
 */
#include "core/FloatText.h"

#include "platform/FloatChars.h"

#include <charconv>
#include <cmath>

namespace {
std::string_view Trim(std::string_view text)
{
    // The blanks are listed by hand because isspace depends on the locale.
    auto blank
        = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// from_chars takes no leading '+'; a sign is allowed once, before the digits.
std::string_view SkipPlus(std::string_view text)
{
    // A plus before a second sign stays, so that "+-5" fails instead of reading as -5.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+')
        text.remove_prefix(1);
    return text;
}
}

std::string FloatText::Format(float value)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    std::string text = FloatChars::General(value, 7);
    for (auto& c : text)
        if (c == 'e')
            c = 'E';
    return text;
}

std::optional<float> FloatText::Parse(std::string_view text)
{
    text = SkipPlus(Trim(text));
    if (text.empty())
        return std::nullopt;
    return FloatChars::ParseFloat(text);
}

std::string FloatText::FormatInt(int value)
{
    return std::to_string(value);
}

std::optional<int> FloatText::ParseInt(std::string_view text)
{
    text = SkipPlus(Trim(text));
    if (text.empty())
        return std::nullopt;
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    // from_chars stops at the first character it cannot use: "12a" yields 12 with the end short of
    // the text, so it is refused.
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}
