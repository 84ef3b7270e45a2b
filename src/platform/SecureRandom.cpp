/*
 * Draws bytes from OpenSSL's generator and writes each as two hex digits, high half first, so 0x3f
 * becomes "3f". Zero bytes give an empty string without calling the generator.
 */
#include "platform/SecureRandom.h"

#include "platform/Log.h"

#include <openssl/rand.h>

#include <vector>

std::optional<std::string> SecureRandom::Hex(std::size_t bytes)
{
    std::vector<unsigned char> raw(bytes);
    if (bytes > 0 && RAND_bytes(raw.data(), static_cast<int>(bytes)) != 1) {
        Log::Error("SecureRandom: the system's random generator gave no bytes");
        return std::nullopt;
    }
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes * 2);
    for (unsigned char b : raw) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}
