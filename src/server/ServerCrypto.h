#pragma once

#include <cstddef>
#include <optional>
#include <string>

// Small cryptographic helpers of the server, all on libsodium and OpenSSL.
class ServerCrypto {
public:
    // Initialises libsodium; false if the library cannot start (then nothing else is safe).
    static bool Init();
    // bytes random bytes from the system generator, as lower-case hex (URL-safe).
    static std::string RandomHex(std::size_t bytes);
    static std::string Sha256Hex(const std::string& data);
    // Equality that takes the same time wherever the first difference is.
    static bool ConstantTimeEquals(const std::string& a, const std::string& b);
    // The decoded size of standard Base64 with "=" fill, or nothing when the text is not that.
    // maxDecoded stops the decode early for texts that would be larger.
    static std::optional<std::size_t> Base64DecodedSize(
        const std::string& text, std::size_t maxDecoded, bool& tooLarge);
};
