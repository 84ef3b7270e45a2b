#pragma once

#include <optional>
#include <string>
#include <string_view>

// Numbers as text and back, independent of the process's locale and the same on every build.
// The standard library's floating-point to_chars and from_chars are what the game's formats were
// written with, but the browser build's library has neither, so both builds go through this one
// helper: fmt writes and fast_float reads, and the texts are exactly those of to_chars and
// from_chars. Profiles, bag records and cloud copies are therefore byte for byte the same
// wherever they are written.
class FloatChars {
public:
    // The shortest text that reads back as the same value, as std::to_chars(value) writes it:
    // fixed or exponent form ("1e-05", "1.5e+20"), whichever is shorter, fixed on a tie; a whole
    // number in fixed form is written exactly ("123456792"). "inf", "-inf", "nan" otherwise.
    static std::string Shortest(float value);
    static std::string Shortest(double value);
    // printf's "%.<precision>g" and "%.<precision>e" in the "C" locale.
    static std::string General(double value, int precision);
    static std::string Scientific(double value, int precision);

    // The whole text as a number, read as std::from_chars reads its general format: an optional
    // '-', digits with an optional point and exponent, or the words "inf", "infinity" and "nan"
    // in any case; no blanks, no '+', no hexadecimal. Nothing when the text is not one, or when
    // its value is out of the type's range (too large, or so small it would read as zero).
    static std::optional<float> ParseFloat(std::string_view text);
    static std::optional<double> ParseDouble(std::string_view text);
};
