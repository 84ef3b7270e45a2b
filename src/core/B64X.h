#pragma once

#include <string>
#include <string_view>

// The store's value codec. Both directions leave the value as it is: values live in memory as
// plain text and the whole profile is enciphered at once by AES. The store still sends every
// value through here, so that a per-value encoding can be brought back in one place.
class B64X {
public:
    static std::string Encode(const std::string& value) { return value; }
    // A view of the value it is given, so that a whole save does not copy every value once more.
    static std::string_view Decode(std::string_view value) { return value; }
};
