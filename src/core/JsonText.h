#pragma once

#include <string>
#include <string_view>

// The JSON string form shared by the hand-written records (the profile, the bag): standard
// escaping, non-ASCII text as it is, and bytes that are not UTF-8 as U+FFFD so that a record
// always parses back.
class JsonText {
public:
    static void AppendString(std::string& out, std::string_view s);
    // Length of the well-formed UTF-8 sequence at the start of `s`, or 0 when it is not one.
    static size_t Utf8SequenceLength(std::string_view s);
};
