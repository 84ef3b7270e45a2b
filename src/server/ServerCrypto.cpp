/*
 * Wraps libsodium for random tokens, hashes and comparison, and measures Base64 without keeping
 * what it decodes. Init has to succeed before the other functions are used; they share no state of
 * their own.
 */
#include "ServerCrypto.h"

#include <sodium.h>

#include <vector>

bool ServerCrypto::Init()
{
    return sodium_init() >= 0;
}

std::string ServerCrypto::RandomHex(std::size_t bytes)
{
    std::vector<unsigned char> raw(bytes);
    randombytes_buf(raw.data(), raw.size());
    // sodium_bin2hex writes a closing zero too: 2 bytes need 5 characters, of which the last is
    // dropped.
    std::string hex(bytes * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), raw.data(), raw.size());
    hex.pop_back();
    sodium_memzero(raw.data(), raw.size());
    return hex;
}

std::string ServerCrypto::Sha256Hex(const std::string& data)
{
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(data.data()), data.size());
    std::string hex(sizeof digest * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), digest, sizeof digest);
    hex.pop_back();
    return hex;
}

bool ServerCrypto::ConstantTimeEquals(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    return a.empty() || sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

// tooLarge tells the two empty answers apart: set when the limit was passed, clear when the text
// is not Base64.
std::optional<std::size_t> ServerCrypto::Base64DecodedSize(
    const std::string& text, std::size_t maxDecoded, bool& tooLarge)
{
    tooLarge = false;
    if (text.size() % 4 != 0)
        return std::nullopt;
    // Judge the size from the length first so that an oversize copy costs no decode.
    if (text.size() / 4 * 3 > maxDecoded + 2) {
        tooLarge = true;
        return std::nullopt;
    }
    std::vector<unsigned char> out(text.size() / 4 * 3 + 1);
    std::size_t decoded = 0;
    const char* end = nullptr;
    if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &decoded, &end,
            sodium_base64_VARIANT_ORIGINAL)
            != 0
        || end != text.data() + text.size())
        return std::nullopt;
    // The check on the length allows for two fill characters: with a limit of 4, eight characters
    // pass it and may still hold 5 or 6 bytes.
    if (decoded > maxDecoded) {
        tooLarge = true;
        return std::nullopt;
    }
    return decoded;
}
