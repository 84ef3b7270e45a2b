#pragma once

#include <optional>
#include <string>
#include <string_view>

// The text forms of numbers in the save store. They are locale-independent on purpose: the
// profile written on one machine must read back the same on another, whatever its language.
class FloatText {
public:
    // General format with at most 7 significant digits, the exponent form above that range
    // ("1.234568E+07", "1E-05"); "Infinity", "-Infinity" and "NaN" for the special values.
    static std::string Format(float value);
    // Reads what Format writes and any plain decimal or exponent text, with blanks around it
    // and an optional sign. Nothing on failure or when the value does not fit a float.
    static std::optional<float> Parse(std::string_view text);

    static std::string FormatInt(int value);
    // A decimal integer with blanks around it and an optional sign; nothing on failure or
    // when it does not fit 32 bits.
    static std::optional<int> ParseInt(std::string_view text);
};
