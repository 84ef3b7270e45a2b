#include "core/AES.h"

#include "platform/Log.h"
#include "platform/ProcessState.h"
#include "platform/Settings.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <utility>

namespace {
constexpr size_t BlockSize = 16;

// Deriving the key costs 1000 HMAC rounds; the inputs are constants, so once is enough.
std::map<std::pair<std::string, std::string>, std::vector<uint8_t>>& KeyCache()
{
    static std::map<std::pair<std::string, std::string>, std::vector<uint8_t>> cache;
    return cache;
}

const bool registered = ProcessState::Register("AES", [] { KeyCache().clear(); });

struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

// Runs AES-128-CBC over whole blocks with the fill left to the caller: `in` is followed by
// `tail` (at most one block, already filled), so the plaintext is never copied whole.
bool RunCipher(bool encrypt, const std::vector<uint8_t>& key, const std::string& iv, const uint8_t* in,
    size_t size, const uint8_t* tail, size_t tailSize, std::vector<uint8_t>& out, std::string& error)
{
    if (iv.size() != BlockSize) {
        error = "the cipher IV setting must be 16 bytes, it has " + std::to_string(iv.size());
        return false;
    }
    out.assign(size + tailSize, 0);
    if (out.empty())
        return true;
    CipherContext ctx(EVP_CIPHER_CTX_new());
    int written = 0;
    int more = 0;
    int last = 0;
    auto ivBytes = reinterpret_cast<const unsigned char*>(iv.data());
    bool ok = ctx
        && EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, key.data(), ivBytes, encrypt ? 1 : 0) == 1
        && EVP_CIPHER_CTX_set_padding(ctx.get(), 0) == 1
        && (size == 0 || EVP_CipherUpdate(ctx.get(), out.data(), &written, in, static_cast<int>(size)) == 1)
        && (tailSize == 0
            || EVP_CipherUpdate(ctx.get(), out.data() + written, &more, tail, static_cast<int>(tailSize))
                == 1)
        && EVP_CipherFinal_ex(ctx.get(), out.data() + written + more, &last) == 1;
    if (!ok) {
        error = "OpenSSL refused the cipher operation";
        return false;
    }
    out.resize(static_cast<size_t>(written + more + last));
    return true;
}

// Three bytes to four characters through a table of every twelve-bit pair rather than one
// character at a time; `size` is a multiple of 3 except at the very end.
char* AppendBase64(const uint8_t* bytes, size_t size, char* out)
{
    static const auto pairs = [] {
        static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::array<std::array<char, 2>, 4096> table {};
        for (size_t i = 0; i < table.size(); ++i)
            table[i] = { alphabet[i >> 6], alphabet[i & 63] };
        return table;
    }();
    size_t i = 0;
    for (; i + 3 <= size; i += 3, out += 4) {
        const uint32_t v
            = static_cast<uint32_t>(bytes[i]) << 16 | static_cast<uint32_t>(bytes[i + 1]) << 8 | bytes[i + 2];
        std::memcpy(out, pairs[v >> 12].data(), 2);
        std::memcpy(out + 2, pairs[v & 4095].data(), 2);
    }
    if (i < size) {
        const bool two = i + 1 < size;
        const uint32_t v
            = static_cast<uint32_t>(bytes[i]) << 16 | (two ? static_cast<uint32_t>(bytes[i + 1]) << 8 : 0);
        std::memcpy(out, pairs[v >> 12].data(), 2);
        out[2] = two ? pairs[v & 4095][0] : '=';
        out[3] = '=';
        out += 4;
    }
    return out;
}

// Every save enciphers the whole profile: the cipher runs a few kilobytes at a time and each
// piece goes straight into the Base64 text, so the cipher text is never held whole.
std::string EncryptBytes(const uint8_t* bytes, size_t size, const std::string& password)
{
    const std::string& iv = Settings::Current().cipherIv;
    if (iv.size() != BlockSize) {
        Log::Error("AES: cannot encrypt: the cipher IV setting must be 16 bytes, it has {}", iv.size());
        return {};
    }
    // Zero fill up to the block size; a plaintext that already fills its blocks gets nothing.
    const size_t cipherSize = (size + BlockSize - 1) / BlockSize * BlockSize;
    static thread_local CipherContext ctx(EVP_CIPHER_CTX_new());
    static EVP_CIPHER* const aes = EVP_CIPHER_fetch(nullptr, "AES-128-CBC", nullptr);
    const auto* key = AES::Key(password).data();
    if (!ctx || !aes
        || EVP_EncryptInit_ex2(
               ctx.get(), aes, key, reinterpret_cast<const unsigned char*>(iv.data()), nullptr)
            != 1
        || EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1) {
        Log::Error("AES: cannot encrypt: OpenSSL refused the cipher operation");
        return {};
    }
    // A piece is whole blocks and whole Base64 groups.
    constexpr size_t Piece = 3 * BlockSize * 64;
    uint8_t cipher[Piece];
    std::string text(4 * ((cipherSize + 2) / 3), '\0');
    char* out = text.data();
    for (size_t at = 0; at < cipherSize; at += Piece) {
        const size_t length = std::min(Piece, cipherSize - at);
        const uint8_t* in = bytes + at;
        uint8_t last[Piece];
        if (at + length > size) {
            // The piece that holds the end of the plaintext is copied once to add the fill.
            std::fill(std::copy(bytes + at, bytes + size, last), last + length, 0);
            in = last;
        }
        int written = 0;
        if (EVP_EncryptUpdate(ctx.get(), cipher, &written, in, static_cast<int>(length)) != 1
            || static_cast<size_t>(written) != length) {
            Log::Error("AES: cannot encrypt: OpenSSL refused the cipher operation");
            return {};
        }
        out = AppendBase64(cipher, length, out);
    }
    return text;
}
}

const std::vector<uint8_t>& AES::Key(const std::string& password)
{
    const std::string& salt = Settings::Current().cipherSalt;
    auto& cache = KeyCache();
    auto found = cache.find({ password, salt });
    if (found != cache.end())
        return found->second;
    std::vector<uint8_t> key(KeyLength / 8);
    PKCS5_PBKDF2_HMAC_SHA1(password.data(), static_cast<int>(password.size()),
        reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()), Iterations,
        static_cast<int>(key.size()), key.data());
    return cache.emplace(std::make_pair(password, salt), std::move(key)).first->second;
}

std::string AES::Encrypt(std::string_view value, const std::string& password)
{
    return EncryptBytes(reinterpret_cast<const uint8_t*>(value.data()), value.size(), password);
}

std::string AES::Encrypt(const std::vector<uint8_t>& value, const std::string& password)
{
    return EncryptBytes(value.data(), value.size(), password);
}

AES::Result AES::Decrypt(std::string_view value, const std::string& password)
{
    Result result;
    std::vector<uint8_t> cipher;
    if (!FromBase64(value, cipher)) {
        result.error = "not Base64 text";
        return result;
    }
    if (cipher.size() % BlockSize != 0) {
        result.error
            = "cipher text of " + std::to_string(cipher.size()) + " bytes is not whole 16-byte blocks";
        return result;
    }
    std::vector<uint8_t> plain;
    if (!RunCipher(false, Key(password), Settings::Current().cipherIv, cipher.data(), cipher.size(), nullptr,
            0, plain, result.error))
        return result;
    result.text.assign(plain.begin(), plain.end());
    result.ok = true;
    return result;
}

std::string AES::ToBase64(const uint8_t* bytes, size_t size)
{
    std::string text(4 * ((size + 2) / 3), '\0');
    AppendBase64(bytes, size, text.data());
    return text;
}

bool AES::FromBase64(std::string_view text, std::vector<uint8_t>& out)
{
    std::string compact;
    compact.reserve(text.size());
    for (char c : text)
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t')
            compact.push_back(c);
    out.clear();
    if (compact.empty())
        return true;
    if (compact.size() % 4 != 0)
        return false;
    // EVP_DecodeBlock accepts "=" anywhere and counts the fill as zero bytes, so the fill is
    // checked here and its bytes are cut off afterwards.
    size_t fill = 0;
    while (fill < 2 && compact[compact.size() - 1 - fill] == '=')
        ++fill;
    if (compact.find('=') < compact.size() - fill)
        return false;
    out.resize(compact.size() / 4 * 3);
    int length = EVP_DecodeBlock(
        out.data(), reinterpret_cast<const unsigned char*>(compact.data()), static_cast<int>(compact.size()));
    if (length < 0)
        return false;
    out.resize(static_cast<size_t>(length) - fill);
    return true;
}
