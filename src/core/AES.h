#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The profile cipher: AES-128-CBC under a PBKDF2-HMAC-SHA1 key, zero fill to the block size,
// Base64 text. Salt and IV come from the settings (their defaults are the game's fixed values).
class AES {
public:
    static constexpr int KeyLength = 128;
    static constexpr int Iterations = 1000;

    struct Result {
        bool ok { false };
        std::string text;
        std::string error;
    };

    // UTF-8 text in, Base64 text out. Empty on failure (a bad IV setting); the error is logged.
    static std::string Encrypt(std::string_view value, const std::string& password);
    static std::string Encrypt(const std::vector<uint8_t>& value, const std::string& password);
    // Base64 in, the plaintext out with its fill bytes still in place: the caller strips them,
    // because only it knows that the plaintext is text.
    static Result Decrypt(std::string_view value, const std::string& password);

    static std::string ToBase64(const uint8_t* bytes, size_t size);
    // Standard alphabet with "=" fill; blanks and line breaks are ignored.
    static bool FromBase64(std::string_view text, std::vector<uint8_t>& out);

    // The derived key for the settings' salt, computed once per password and salt.
    static const std::vector<uint8_t>& Key(const std::string& password);
};
