#include "core/AES.h"

#include "platform/Log.h"
#include "platform/ProcessState.h"
#include "platform/Settings.h"

#include <openssl/evp.h>

#include <algorithm>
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

std::string EncryptBytes(const uint8_t* bytes, size_t size, const std::string& password)
{
    // Zero fill up to the block size; a plaintext that already fills its blocks gets nothing.
    size_t whole = size / BlockSize * BlockSize;
    uint8_t tail[BlockSize] = {};
    size_t tailSize = size - whole;
    if (tailSize > 0) {
        std::copy(bytes + whole, bytes + size, tail);
        tailSize = BlockSize;
    }
    std::vector<uint8_t> cipher;
    std::string error;
    if (!RunCipher(true, AES::Key(password), Settings::Current().cipherIv, bytes, whole, tail, tailSize,
            cipher, error)) {
        Log::Error("AES: cannot encrypt: {}", error);
        return {};
    }
    return AES::ToBase64(cipher.data(), cipher.size());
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
    int length
        = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes, static_cast<int>(size));
    text.resize(static_cast<size_t>(length));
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
