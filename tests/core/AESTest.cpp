/*
 * Holds the game's profile cipher to an outside judge: the openssl tool and libcrypto must derive
 * the same key, read what the game wrote, write what the game can read and produce the same
 * Base64. The fixture makes a scratch directory where RunOpenssl leaves its output, and blobs pass
 * between the two sides through files there and the in-memory preferences. Other tests stay inside
 * the process and pin down the zero fill, the refusal of malformed blobs and a save that cannot be
 * enciphered.
 */
#include "CoreFixture.h"

#include "core/AES.h"
#include "core/GameGPS.h"
#include "core/Tutorial.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cctype>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

// Handed to the child unchanged, so the tool sees the same environment as the test.
extern char** environ;

namespace {
// Two lower-case digits per byte, high half first: 0x4f gives "4f". The key test lowers the tool's
// digits to match this form.
std::string Hex(const std::vector<uint8_t>& bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::filesystem::path& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary) << content;
}

// Runs the OpenSSL command-line tool with a fixed argument vector (no shell) and returns its
// exit status; its output goes to `out`.
int RunOpenssl(std::vector<std::string> args, const std::filesystem::path& out)
{
    args.insert(args.begin(), "openssl");
    // These pointers lead into the strings of args, so args must not change between this loop and
    // the spawn.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    // The spawn call finds the end of the arguments by this null.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 1 is the child's standard output. O_TRUNC matters when a file is reused, as
    // leftovers of a longer output would otherwise stay behind the new one.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    // The error comes back as the return value; a nonzero one means there is no child to wait for.
    int rc = posix_spawnp(&pid, "openssl", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal has no exit status and counts as -1, so callers that expect 0 fail
    // in that case too.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class AESTest : public CoreFixture {
protected:
    void SetUp() override
    {
        CoreFixture::SetUp();
        // Process id and test name together keep test processes running side by side out of each
        // other's files.
        dir = std::filesystem::temp_directory_path()
            / ("runedeep-aes-" + std::to_string(::getpid()) + "-"
                + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override
    {
        std::filesystem::remove_all(dir);
        CoreFixture::TearDown();
    }

    // Derived anew at each call, so it follows the settings as they are at that moment.
    std::string KeyHex() const { return Hex(AES::Key(Settings::Current().cipherPassword)); }
    std::string IvHex() const
    {
        const auto& iv = Settings::Current().cipherIv;
        return Hex(std::vector<uint8_t>(iv.begin(), iv.end()));
    }

    std::filesystem::path dir;
};
}

TEST_F(AESTest, KeyIsPbkdf2HmacSha1AsOpensslDerivesIt)
{
    const auto& s = Settings::Current();
    ASSERT_EQ(
        RunOpenssl({ "kdf", "-keylen", "16", "-kdfopt", "digest:SHA1", "-kdfopt", "pass:" + s.cipherPassword,
                       "-kdfopt", "salt:" + s.cipherSalt, "-kdfopt", "iter:1000", "PBKDF2" },
            dir / "key.txt"),
        0);
    std::string printed = ReadFile(dir / "key.txt");
    std::string hex;
    // The tool prints the key as hex pairs with separators and a line end; keeping only the hex
    // digits leaves 32 of them for the 16 bytes.
    for (char c : printed)
        if (std::isxdigit(static_cast<unsigned char>(c)))
            hex += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(hex, KeyHex());
}

TEST_F(AESTest, OpensslDecryptsAProfileTheGameWrote)
{
    // Save writes no profile while the tutorial is running, so it has to be over before the blob
    // is read back.
    Tutorial::isOverTut = true;
    // The quotes must come out escaped in the JSON, and the Cyrillic letters must pass through as
    // plain UTF-8.
    GameGPS::SetString("weaponName", "Sword \"Fang\" ключ");
    // More digits than are stored: the text form keeps seven significant ones, so 12345678 becomes
    // 1.234568E+07.
    GameGPS::SetFloat("gold", 1.2345678e7f);
    GameGPS::SetInt("lvlMax", 6);
    GameGPS::Save();
    WriteFile(dir / "blob.txt", prefs->GetString(GameGPS::ProfileKey));

    // With -nopad the tool leaves the fill in place, where its default would look for PKCS#7
    // padding and reject the zeros. The -a and -A pair reads the Base64 as one line.
    ASSERT_EQ(RunOpenssl({ "enc", "-d", "-aes-128-cbc", "-nopad", "-nosalt", "-a", "-A", "-K", KeyHex(),
                             "-iv", IvHex(), "-in", (dir / "blob.txt").string() },
                  dir / "plain.bin"),
        0);
    std::string plain = ReadFile(dir / "plain.bin");
    ASSERT_EQ(plain.size() % 16, 0u);
    // JSON text holds no raw zero byte, so all zeros at the end are fill.
    while (!plain.empty() && plain.back() == '\0')
        plain.pop_back();
    EXPECT_EQ(plain,
        "{\"realtimeSinceStartup\":0.0,\"items\":[{\"Key\":\"weaponName\",\"Value\":\"Sword \\\"Fang\\\" "
        "ключ\"},"
        "{\"Key\":\"gold\",\"Value\":\"1.234568E+07\"},{\"Key\":\"lvlMax\",\"Value\":\"6\"}]}");
}

TEST_F(AESTest, GameReadsAProfileThatOpensslEnciphered)
{
    // This text is 99 bytes long, so the fill below adds 13 zeros to reach 112, seven blocks.
    std::string json = "{\"realtimeSinceStartup\":42.5,\"items\":[{\"Key\":\"gems\",\"Value\":\"17\"},"
                       "{\"Key\":\"isOverTut\",\"Value\":\"1\"}]}";
    // The game's fill: zero bytes up to the block size, which -nopad leaves to us.
    json.resize((json.size() + 15) / 16 * 16, '\0');
    WriteFile(dir / "plain.bin", json);
    ASSERT_EQ(RunOpenssl({ "enc", "-e", "-aes-128-cbc", "-nopad", "-nosalt", "-a", "-A", "-K", KeyHex(),
                             "-iv", IvHex(), "-in", (dir / "plain.bin").string() },
                  dir / "blob.txt"),
        0);
    std::string blob = ReadFile(dir / "blob.txt");
    // The blob has to be in the preferences before Initialize, which reads it from there.
    prefs->Set(GameGPS::ProfileKey, blob);

    GameGPS::Initialize(true, nullptr, nullptr);
    EXPECT_EQ(GameGPS::GetInt("gems"), 17);
    EXPECT_TRUE(GameGPS::GetBool("isOverTut"));
    EXPECT_EQ(GameGPS::Data().realtimeSinceStartup, 42.5f);
    // A blob that reads well must leave nothing under the corrupt key.
    EXPECT_FALSE(prefs->HasKey(GameGPS::CorruptKey));
}

TEST_F(AESTest, FillReachesOnlyTheNextBlock)
{
    struct Case {
        size_t plainSize;
        size_t cipherSize;
    };
    // A full block gets no extra one, unlike PKCS#7: 16 bytes stay 16, and empty text gives an
    // empty cipher text. 17 bytes grow to 32.
    const Case cases[] = { { 0, 0 }, { 1, 16 }, { 15, 16 }, { 16, 16 }, { 17, 32 }, { 32, 32 } };
    for (const auto& c : cases) {
        std::string plain(c.plainSize, 'a');
        std::string blob = AES::Encrypt(plain, "pw");
        std::vector<uint8_t> cipher;
        ASSERT_TRUE(AES::FromBase64(blob, cipher));
        EXPECT_EQ(cipher.size(), c.cipherSize) << c.plainSize;
        auto back = AES::Decrypt(blob, "pw");
        ASSERT_TRUE(back.ok) << back.error;
        // Decrypt keeps the fill, so a plain text of 17 bytes comes back with 15 zeros behind it.
        EXPECT_EQ(back.text, plain + std::string(c.cipherSize - c.plainSize, '\0'));
    }
}

TEST_F(AESTest, TextAndByteFormsGiveTheSameBlob)
{
    // The umlaut takes two bytes in UTF-8, so bytes above 127 are covered. Equal blobs also show
    // that nothing random enters the encryption.
    std::string text = "päck";
    EXPECT_EQ(AES::Encrypt(text, "pw"), AES::Encrypt(std::vector<uint8_t>(text.begin(), text.end()), "pw"));
}

TEST_F(AESTest, DecryptRefusesWhatIsNotACipherText)
{
    struct Case {
        const char* blob;
        const char* why;
    };
    // Each blob breaks one rule. "QUJD" is valid Base64 for the three bytes "ABC" and fails only
    // because the cipher needs whole blocks of 16.
    const Case cases[] = {
        { "@@@@", "not Base64" },
        { "QUJD", "3 bytes: not a whole block" },
        { "QUJDRA=", "length not a multiple of 4" },
        { "QU=DRA==", "fill in the middle" },
    };
    for (const auto& c : cases) {
        auto result = AES::Decrypt(c.blob, "pw");
        EXPECT_FALSE(result.ok) << c.why;
        EXPECT_FALSE(result.error.empty()) << c.why;
    }
}

TEST_F(AESTest, Base64IgnoresLineBreaks)
{
    // 100 bytes are filled to 112, which makes 152 characters of Base64, so breaks fall after
    // characters 64 and 128, with one more at the very end.
    std::string blob = AES::Encrypt(std::string(100, 'x'), "pw");
    std::string wrapped;
    for (size_t i = 0; i < blob.size(); ++i) {
        wrapped += blob[i];
        if (i % 64 == 63)
            wrapped += '\n';
    }
    auto back = AES::Decrypt(wrapped + "\n", "pw");
    ASSERT_TRUE(back.ok) << back.error;
    // The 12 zeros of fill are cut off before comparing.
    EXPECT_EQ(back.text.substr(0, 100), std::string(100, 'x'));
}

TEST_F(AESTest, Base64OfEveryTailLengthMatchesOpenSsl)
{
    // Every length up to a few blocks, so each of the three tail cases and the fill are met, over
    // bytes of every value.
    std::vector<uint8_t> bytes;
    // The buffer gains one byte at the end of each round, so its length equals size at the top of
    // the loop.
    for (size_t size = 0; size <= 70; ++size) {
        std::string expected(4 * ((size + 2) / 3), '\0');
        // EVP_EncodeBlock also writes a closing zero, which lands on the string's own terminator.
        // Its return value leaves that zero out.
        expected.resize(static_cast<size_t>(EVP_EncodeBlock(
            reinterpret_cast<unsigned char*>(expected.data()), bytes.data(), static_cast<int>(size))));
        const std::string text = AES::ToBase64(bytes.data(), bytes.size());
        EXPECT_EQ(text, expected) << size << " bytes";
        std::vector<uint8_t> back;
        ASSERT_TRUE(AES::FromBase64(text, back)) << size;
        EXPECT_EQ(back, bytes);
        // The cast wraps at 256, giving 251, 32, 69 and so on.
        bytes.push_back(static_cast<uint8_t>(size * 37 + 251));
    }
}

TEST_F(AESTest, BadIvSettingWritesNothing)
{
    Tutorial::isOverTut = true;
    prefs->Set(GameGPS::ProfileKey, "old");
    // Five bytes cannot serve as an IV for a 16-byte block. TearDown puts the default settings
    // back.
    Settings::Current().cipherIv = "short";
    GameGPS::SetInt("gems", 1);
    GameGPS::Save();
    // The older profile must survive a failed save instead of being replaced by an empty one.
    EXPECT_EQ(prefs->GetString(GameGPS::ProfileKey), "old");
    EXPECT_TRUE(Log::Contains("AES: cannot encrypt"));
}
