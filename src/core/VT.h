#pragma once

#include <string>

// The compact number text shown on screen: whole numbers below 1000, above that a mantissa with
// at most two decimals and a magnitude suffix (K, M, B, T, Aa ... Az).
class VT {
public:
    static std::string StringTransformation(float var);
    // The number rounded to at most `places` decimals, halves away from zero, after reducing it
    // to 7 significant digits; trailing zeros of the decimals are dropped.
    static std::string FormatPlaces(float value, int places);
};
