#include "platform/FloatChars.h"

#include <fast_float/fast_float.h>
#include <fmt/format.h>

#include <cmath>

namespace {
// The shortest digits of a value and the power of ten of the first one, read from fmt's
// shortest text (fmt lays the digits out in its own way, fixed or with an exponent).
struct Digits {
    std::string digits; // no leading or trailing zeros; empty for zero
    int exponent { 0 };
};

Digits ReadDigits(std::string_view text)
{
    Digits out;
    const size_t e = text.find('e');
    const std::string_view mantissa = text.substr(0, e);
    const size_t point = mantissa.find('.');
    int before = static_cast<int>(point == std::string_view::npos ? mantissa.size() : point);
    for (char c : mantissa)
        if (c != '.')
            out.digits += c;
    size_t lead = 0;
    while (lead < out.digits.size() && out.digits[lead] == '0')
        ++lead;
    out.digits.erase(0, lead);
    while (!out.digits.empty() && out.digits.back() == '0')
        out.digits.pop_back();
    out.exponent = before - 1 - static_cast<int>(lead);
    if (e != std::string_view::npos)
        out.exponent += std::stoi(std::string(text.substr(e + 1)));
    return out;
}

template <typename T> std::string ShortestOf(T value)
{
    if (std::isnan(value))
        return std::signbit(value) ? "-nan" : "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    const std::string sign = std::signbit(value) ? "-" : "";
    const T magnitude = std::fabs(value);
    const Digits d = ReadDigits(fmt::format("{}", magnitude));
    if (d.digits.empty())
        return sign + "0";
    const int n = static_cast<int>(d.digits.size());
    const int e = d.exponent;

    std::string scientific = d.digits.substr(0, 1);
    if (n > 1)
        scientific += "." + d.digits.substr(1);
    const int absExponent = e < 0 ? -e : e;
    scientific
        += (e < 0 ? "e-" : "e+") + std::string(absExponent < 10 ? "0" : "") + std::to_string(absExponent);

    std::string fixed;
    if (e >= n - 1) {
        // A whole number: to_chars gives its exact digits, which are as many as the shortest
        // digits padded with zeros and closer to the value.
        fixed = fmt::format("{:.0f}", magnitude);
    } else if (e >= 0) {
        fixed = d.digits.substr(0, static_cast<size_t>(e) + 1) + "."
            + d.digits.substr(static_cast<size_t>(e) + 1);
    } else {
        fixed = "0." + std::string(static_cast<size_t>(-e - 1), '0') + d.digits;
    }
    return sign + (fixed.size() <= scientific.size() ? fixed : scientific);
}

// Whether the digits before any exponent hold one other than zero: a text that reads as zero
// without being zero has underflowed.
bool HasNonZeroDigit(std::string_view text)
{
    for (char c : text) {
        if (c == 'e' || c == 'E')
            break;
        if (c >= '1' && c <= '9')
            return true;
    }
    return false;
}

template <typename T> std::optional<T> ParseOf(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    T value {};
    const auto [end, ec] = fast_float::from_chars(
        text.data(), text.data() + text.size(), value, fast_float::chars_format::general);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    // fast_float gives infinity for a finite text too large for the type and zero for one too
    // small, where from_chars reports the text as out of range.
    const bool word = text.find_first_of("iInN") != std::string_view::npos;
    if (!word && (std::isinf(value) || (value == 0 && HasNonZeroDigit(text))))
        return std::nullopt;
    return value;
}
}

std::string FloatChars::Shortest(float value)
{
    return ShortestOf(value);
}

std::string FloatChars::Shortest(double value)
{
    return ShortestOf(value);
}

std::string FloatChars::General(double value, int precision)
{
    return fmt::format("{:.{}g}", value, precision);
}

std::string FloatChars::Scientific(double value, int precision)
{
    return fmt::format("{:.{}e}", value, precision);
}

std::optional<float> FloatChars::ParseFloat(std::string_view text)
{
    return ParseOf<float>(text);
}

std::optional<double> FloatChars::ParseDouble(std::string_view text)
{
    return ParseOf<double>(text);
}
