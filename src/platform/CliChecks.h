#pragma once

#include <CLI/CLI.hpp>

#include <charconv>
#include <cmath>
#include <string>

// Checks of command-line values that the programs share, with messages that name the rule.
namespace CliChecks {

// A random seed: a whole number from 0 to 2^64 - 1. An unsigned option would otherwise take
// "-1" as 2^64 - 1 without a word.
inline const CLI::Validator Seed {
    [](std::string& text) -> std::string {
        unsigned long long value = 0;
        const char* end = text.data() + text.size();
        auto [at, error] = std::from_chars(text.data(), end, value);
        if (text.empty() || error != std::errc {} || at != end)
            return "a seed is a whole number from 0 to 18446744073709551615, got '" + text + "'";
        return {};
    },
    "SEED"
};

// A number of seconds that must be finite and above zero (a frame time, say).
inline const CLI::Validator PositiveSeconds {
    [](std::string& text) -> std::string {
        float value = 0;
        if (!CLI::detail::lexical_cast(text, value) || !std::isfinite(value) || !(value > 0))
            return "must be a finite number of seconds above 0, got '" + text + "'";
        return {};
    },
    "SECONDS"
};

}
