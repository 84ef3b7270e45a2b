#pragma once

#include "PaymentProvider.h"

#include <string>
#include <string_view>

// The URL-encoded forms and query strings of the game and the payment pages.
class HttpForm {
public:
    // "a=1&b=x+y" into its fields, each name and value decoded; pieces without a name are
    // skipped and a malformed escape is kept as it is.
    static FormFields Parse(std::string_view text);
    // %XX escapes decoded; with plusIsSpace also '+' as a blank (forms, not paths).
    static std::string Decode(std::string_view text, bool plusIsSpace);
};
