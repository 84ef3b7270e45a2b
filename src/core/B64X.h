#pragma once

#include <string>

// The store's value codec. Both directions leave the value as it is: values live in memory as
// plain text and the whole profile is enciphered at once by AES. The store still sends every
// value through here, so that a per-value encoding can be brought back in one place.
class B64X {
public:
    static std::string Encode(const std::string& value) { return value; }
    static std::string Decode(const std::string& value) { return value; }
};
