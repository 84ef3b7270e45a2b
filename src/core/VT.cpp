#include "core/VT.h"

#include "platform/FloatChars.h"

#include <cmath>
#include <cstdlib>

namespace {
std::string Suffix(int divisions)
{
    static const char* const named[] = { "K", "M", "B", "T" };
    if (divisions >= 1 && divisions <= 4)
        return named[divisions - 1];
    if (divisions >= 5 && divisions <= 30)
        return std::string("A") + static_cast<char>('a' + (divisions - 5));
    return {};
}

// Adds one unit in the last place of a decimal digit string.
void Increment(std::string& digits)
{
    for (size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return;
        }
        digits[i] = '0';
    }
    digits.insert(digits.begin(), '1');
}
}

std::string VT::FormatPlaces(float value, int places)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    if (value == 0)
        return "0";
    // The 7 significant digits, d.dddddde±x, rounded once from the exact binary value.
    const std::string text = FloatChars::Scientific(std::fabs(static_cast<double>(value)), 6);
    std::string significant { text[0] };
    significant.append(text.substr(2, 6));
    int exponent = std::atoi(std::string(text.substr(9)).c_str());

    // The value times 10^places as a whole number: the seven digits shifted by the exponent.
    int shift = exponent - 6 + places;
    std::string scaled;
    if (shift >= 0) {
        scaled = significant + std::string(static_cast<size_t>(shift), '0');
    } else {
        size_t drop = static_cast<size_t>(-shift);
        if (drop <= significant.size()) {
            scaled = significant.substr(0, significant.size() - drop);
            if (significant[significant.size() - drop] >= '5')
                Increment(scaled);
        }
    }
    size_t firstDigit = scaled.find_first_not_of('0');
    if (firstDigit == std::string::npos)
        return "0";
    scaled.erase(0, firstDigit);

    std::string whole = scaled;
    std::string decimals;
    if (places > 0) {
        if (scaled.size() <= static_cast<size_t>(places))
            scaled.insert(0, static_cast<size_t>(places) + 1 - scaled.size(), '0');
        whole = scaled.substr(0, scaled.size() - static_cast<size_t>(places));
        decimals = scaled.substr(scaled.size() - static_cast<size_t>(places));
        while (!decimals.empty() && decimals.back() == '0')
            decimals.pop_back();
    }
    std::string out = value < 0 ? "-" : "";
    out += whole;
    if (!decimals.empty())
        out += "." + decimals;
    return out;
}

std::string VT::StringTransformation(float var)
{
    // NaN compares false with everything, so it would fall into the suffix branch with no
    // division at all; infinity would never drop below 1000.
    if (std::isnan(var) || std::isinf(var))
        return FormatPlaces(var, 0);
    if (var < 1000)
        return FormatPlaces(var, 0);
    int divisions = 0;
    while (var >= 1000) {
        var /= 1000;
        ++divisions;
    }
    return FormatPlaces(var, 2) + Suffix(divisions);
}
