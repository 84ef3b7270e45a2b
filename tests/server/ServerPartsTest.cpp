// The server's small parts on their own: settings, addresses, Base64 limits, pages, goods.
#include "AccountService.h"
#include "GoodsCatalog.h"
#include "PageTemplate.h"
#include "PasswordHasher.h"
#include "ServerConfig.h"
#include "ServerCrypto.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

std::string WriteTemp(const std::string& name, const std::string& text)
{
    // The random part keeps parallel runs from sharing a file. The caller removes it; the stream
    // is a temporary, so the text is on disk before the path is returned.
    const auto path
        = std::filesystem::temp_directory_path() / ("runedeep-parts-" + ServerCrypto::RandomHex(6) + name);
    std::ofstream(path) << text;
    return path.string();
}

TEST(ServerConfig, LoadFileCases)
{
    ServerCrypto::Init();
    struct Case {
        const char* name;
        std::string toml;
        bool ok;
        const char* errorPart;
    };
    // Keys may stand flat or in a section, and messages name a sectioned key with its table, as in
    // 'argon2.ops'. An unknown key is an error and not ignored, so a misspelt setting cannot
    // silently leave a default in force.
    const Case cases[] = {
        { "empty file keeps defaults", "", true, "" },
        { "sections and flat keys",
            "listen = \"127.0.0.1:9\"\n[argon2]\nops_limit = 2\n[payment]\nsandbox = false\n", true, "" },
        { "unknown key", "[argon2]\nops = 2\n", false, "unknown key 'argon2.ops'" },
        { "wrong type", "threads = \"eight\"\n", false, "bad value for 'threads'" },
        { "below the lowest value", "threads = 0\n", false, "bad value for 'threads'" },
        { "not TOML", "listen = \n", false, "cannot read" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = WriteTemp(".toml", c.toml);
        ServerConfig config;
        const auto error = config.LoadFile(path);
        std::filesystem::remove(path);
        // LoadFile returns an empty optional on success and the message otherwise, hence the
        // negation.
        EXPECT_EQ(!error, c.ok) << error.value_or("");
        if (error) {
            EXPECT_NE(error->find(c.errorPart), std::string::npos) << *error;
            EXPECT_NE(error->find(path), std::string::npos) << "the message names the file";
            EXPECT_EQ(config.threads, ServerConfig {}.threads) << "a refused file changes nothing";
        }
    }
    ServerConfig config;
    const std::string path = WriteTemp(".toml", "listen = \"127.0.0.1:9\"\n[argon2]\nops_limit = 2\n");
    // ASSERT_FALSE here means that the load succeeded. The two values read below show that a flat
    // key and a key under [argon2] both reach their fields, where the table above checks only for
    // the lack of an error.
    ASSERT_FALSE(config.LoadFile(path));
    std::filesystem::remove(path);
    EXPECT_EQ(config.listen, "127.0.0.1:9");
    EXPECT_EQ(config.argonOpsLimit, 2u);
    // A path that cannot be opened is an error, unlike an empty file, which loads and keeps the
    // defaults.
    EXPECT_TRUE(config.LoadFile("/nonexistent/server.toml").has_value());

    // A file written for the earlier single read deadline still starts the server.
    const std::string legacy = WriteTemp(".toml", "read_timeout_seconds = 7\n");
    ServerConfig upgraded;
    EXPECT_FALSE(upgraded.LoadFile(legacy));
    std::filesystem::remove(legacy);
    // The single old key fills both newer deadlines, so 7 must appear in each.
    EXPECT_EQ(upgraded.headerTimeoutSeconds, 7);
    EXPECT_EQ(upgraded.bodyTimeoutSeconds, 7);
}

TEST(ServerConfig, ShippedExampleLoadsAndStatesTheDefaults)
{
    // Without the variable the path is taken from the current directory, so the test then has to
    // run from the source root.
    const char* source = std::getenv("RUNEDEEP_SOURCE_DIR");
    ServerConfig example;
    const auto error
        = example.LoadFile(std::string(source ? source : ".") + "/data/server/server.example.toml");
    ASSERT_FALSE(error) << *error;
    const ServerConfig defaults;
    // The example file and the defaults in the code are kept equal field by field. Changing a
    // default means changing the example too, and a new setting is covered only once it has its
    // own line here.
    EXPECT_EQ(example.listen, defaults.listen);
    EXPECT_EQ(example.db, defaults.db);
    EXPECT_EQ(example.threads, defaults.threads);
    EXPECT_EQ(example.keepAliveSeconds, defaults.keepAliveSeconds);
    EXPECT_EQ(example.ioThreads, defaults.ioThreads);
    EXPECT_EQ(example.headerTimeoutSeconds, defaults.headerTimeoutSeconds);
    EXPECT_EQ(example.bodyTimeoutSeconds, defaults.bodyTimeoutSeconds);
    EXPECT_EQ(example.maxConnections, defaults.maxConnections);
    EXPECT_EQ(example.maxConnectionsPerPeer, defaults.maxConnectionsPerPeer);
    EXPECT_EQ(example.metricsEnabled, defaults.metricsEnabled);
    EXPECT_EQ(example.metricsListen, defaults.metricsListen);
    EXPECT_EQ(example.maxRegistrationsPerPeer, defaults.maxRegistrationsPerPeer);
    EXPECT_EQ(example.maxRegistrationsInAll, defaults.maxRegistrationsInAll);
    EXPECT_EQ(example.registrationWindowSeconds, defaults.registrationWindowSeconds);
    EXPECT_EQ(example.sessionCacheMs, defaults.sessionCacheMs);
    EXPECT_EQ(example.noCreditCacheMs, defaults.noCreditCacheMs);
    EXPECT_EQ(example.dbPoolSize, defaults.dbPoolSize);
    EXPECT_EQ(example.bodyLimitBytes, defaults.bodyLimitBytes);
    EXPECT_EQ(example.argonOpsLimit, defaults.argonOpsLimit);
    EXPECT_EQ(example.argonMemLimitKiB, defaults.argonMemLimitKiB);
    EXPECT_EQ(example.argonMaxParallel, defaults.argonMaxParallel);
    EXPECT_EQ(example.tokenIdleSeconds, defaults.tokenIdleSeconds);
    EXPECT_EQ(example.tokenAbsoluteSeconds, defaults.tokenAbsoluteSeconds);
    EXPECT_EQ(example.maxFailuresPerAddress, defaults.maxFailuresPerAddress);
    EXPECT_EQ(example.maxFailuresPerPeer, defaults.maxFailuresPerPeer);
    EXPECT_EQ(example.lockoutSeconds, defaults.lockoutSeconds);
    EXPECT_EQ(example.maxConfigBytes, defaults.maxConfigBytes);
    EXPECT_EQ(example.keepCopies, defaults.keepCopies);
    EXPECT_EQ(example.ticketSeconds, defaults.ticketSeconds);
    EXPECT_EQ(example.sandboxPayments, defaults.sandboxPayments);
    EXPECT_EQ(example.sqliteSynchronous, defaults.sqliteSynchronous);
    EXPECT_FALSE(example.Validate());
}

TEST(ServerConfig, SandboxIsOnlyOnByItselfForLocalPlainHttp)
{
    struct Case {
        const char* listen;
        const char* cert;
        // The setting has three states: unset leaves the choice to the address and certificate,
        // while true or false decides by itself.
        std::optional<bool> setting;
        bool on;
    };
    const Case cases[] = {
        { "127.0.0.1:0", "", std::nullopt, true },
        { "[::1]:8080", "", std::nullopt, true },
        { "0.0.0.0:8080", "", std::nullopt, false },
        { "127.0.0.1:443", "cert.pem", std::nullopt, false },
        { "0.0.0.0:8080", "", true, true },
        { "127.0.0.1:0", "", false, false },
    };
    for (const auto& c : cases) {
        ServerConfig config;
        config.listen = c.listen;
        config.certFile = c.cert;
        config.sandboxPayments = c.setting;
        EXPECT_EQ(config.SandboxEnabled(), c.on) << c.listen << " " << c.cert;
    }
}

TEST(ServerConfig, SplitAddress)
{
    struct Case {
        const char* text;
        bool ok;
        const char* host;
        int port;
    };
    // Port 0 is valid and leaves the choice to the system, while 65536 is one past the range. An
    // IPv6 host needs brackets, which are stripped from the result; "::1:80" is refused because
    // its last colon could belong to the address.
    const Case cases[] = {
        { "127.0.0.1:8080", true, "127.0.0.1", 8080 },
        { "[::1]:0", true, "::1", 0 },
        { "localhost:65535", true, "localhost", 65535 },
        { "127.0.0.1:65536", false, "", 0 },
        { "127.0.0.1", false, "", 0 },
        { ":80", false, "", 0 },
        { "::1:80", false, "", 0 },
        { "host:8x", false, "", 0 },
    };
    for (const auto& c : cases) {
        std::string host;
        // Starting from -1 shows that a parsed port of 0 was really written. After a refusal the
        // outputs are not checked, so callers should not rely on them.
        int port = -1;
        EXPECT_EQ(ServerConfig::SplitAddress(c.text, host, port), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(host, c.host);
            EXPECT_EQ(port, c.port);
        }
    }
}

TEST(AccountService, EmailForms)
{
    struct Case {
        const char* raw;
        const char* normalised;
        bool valid;
    };
    // Normalising trims white space and lowers case but repairs nothing, so bad input comes back
    // bad. The domain needs a dot that is neither its first nor its last character: "b.c." and
    // ".b.c" each have one, while ".com", "b." and ".." do not.
    const Case cases[] = {
        { "a@b.co", "a@b.co", true },
        { "  Mixed.Case@Example.COM\t\n", "mixed.case@example.com", true },
        { "no-at.example.com", "no-at.example.com", false },
        { "a@nodot", "a@nodot", false },
        { "a@.com", "a@.com", false },
        { "a@b.", "a@b.", false },
        { "a@b.c.", "a@b.c.", true },
        { "a@.b.c", "a@.b.c", true },
        { "a@..", "a@..", false },
        { "@b.com", "@b.com", false },
        { "a b@c.com", "a b@c.com", false },
        { "a@b@c.com", "a@b@c.com", false },
        { "   ", "", false },
    };
    for (const auto& c : cases) {
        const std::string n = AccountService::NormaliseEmail(c.raw);
        EXPECT_EQ(n, c.normalised) << c.raw;
        EXPECT_EQ(AccountService::IsValidEmail(n), c.valid) << c.raw;
    }
    // 250 letters and the six characters of "@b.com" make 256, over the limit of 254.
    EXPECT_FALSE(AccountService::IsValidEmail(std::string(250, 'a') + "@b.com")) << "longer than 254";
    EXPECT_FALSE(AccountService::IsValidEmail(std::string("a\x01@b.com")));
    // Addresses are answered back in JSON, so they must be UTF-8; international ones pass.
    EXPECT_TRUE(AccountService::IsValidEmail("j\xc3\xb6rg@b\xc3\xbc"
                                             "cher.de"));
    // In turn: a byte that UTF-8 never uses, a lead byte without its continuation, an overlong
    // form of "/", a surrogate half, a sequence cut off at the end, and a code point above
    // U+10FFFF.
    for (const char* broken : { "a\xff@b.com", "a\xc3@b.com", "a\xc0\xaf@b.com", "a\xed\xa0\x80@b.com",
             "a@b.com\xe2\x82", "a\xf4\x90\x80\x80@b.com" })
        EXPECT_FALSE(AccountService::IsValidEmail(broken)) << broken;
}

TEST(ServerCrypto, Base64DecodedSize)
{
    struct Case {
        const char* text;
        std::size_t max;
        std::optional<std::size_t> size;
        // Tells the two refusals apart, since the size is empty for both: true means well-formed
        // but over the limit, false means malformed or accepted.
        bool tooLarge;
    };
    // The size follows from length and padding: "QUJDRA==" has two groups of four, six bytes less
    // two for the padding, so four, one over the limit of 3. Exactly 3 still passes. "QR==" is
    // refused because the R leaves non-zero bits below the single byte, where "QQ==" leaves zeros.
    const Case cases[] = {
        { "", 10, 0, false },
        { "QQ==", 10, 1, false },
        { "QUI=", 10, 2, false },
        { "QUJD", 10, 3, false },
        { "QUJD", 3, 3, false },
        { "QUJDRA==", 3, std::nullopt, true },
        { "QUJDREVGR0g=", 3, std::nullopt, true },
        { "QQ=", 10, std::nullopt, false },
        { "QQ==QQ==", 10, std::nullopt, false },
        { "Q Q=", 10, std::nullopt, false },
        { "QR==", 10, std::nullopt, false },
    };
    for (const auto& c : cases) {
        bool tooLarge = false;
        EXPECT_EQ(ServerCrypto::Base64DecodedSize(c.text, c.max, tooLarge), c.size) << c.text;
        EXPECT_EQ(tooLarge, c.tooLarge) << c.text;
    }
}

TEST(ServerCrypto, TokensAndComparison)
{
    ServerCrypto::Init();
    const std::string a = ServerCrypto::RandomHex(32);
    // The argument counts random bytes and each becomes two hex digits, so 32 gives 64 characters.
    EXPECT_EQ(a.size(), 64u);
    EXPECT_NE(a, ServerCrypto::RandomHex(32));
    EXPECT_EQ(
        ServerCrypto::Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_TRUE(ServerCrypto::ConstantTimeEquals("12", "12"));
    EXPECT_FALSE(ServerCrypto::ConstantTimeEquals("12", "13"));
    // Inputs of unequal length compare as different, even when one begins with the other.
    EXPECT_FALSE(ServerCrypto::ConstantTimeEquals("12", "123"));
}

TEST(PasswordHasher, HashVerifyAndRehash)
{
    ServerCrypto::Init();
    // The arguments are the operations limit, the memory in bytes and how many hashes may run at
    // once. Memory in the settings file is given in KiB instead, so 8 there matches 8 * 1024 here.
    PasswordHasher cheap(1, 8 * 1024, 2);
    const std::string hash = cheap.Hash("password1");
    ASSERT_EQ(hash.rfind("$argon2id$", 0), 0u) << hash;
    EXPECT_TRUE(cheap.Verify(hash, "password1"));
    EXPECT_FALSE(cheap.Verify(hash, "password2"));
    // An empty or unreadable stored hash counts as a wrong password and does not throw, so a
    // caller needs no separate path for it.
    EXPECT_FALSE(cheap.Verify("", "password1"));
    EXPECT_FALSE(cheap.Verify("not a hash", "password1"));
    EXPECT_FALSE(cheap.NeedsRehash(hash));
    PasswordHasher dearer(2, 8 * 1024, 2);
    // An Argon2 hash string carries its own cost parameters. That lets the dearer hasher verify a
    // hash made with one operation and still report that it falls short of its own two.
    EXPECT_TRUE(dearer.NeedsRehash(hash));
    EXPECT_TRUE(dearer.Verify(hash, "password1")) << "old hashes stay valid until rehashed";
}

TEST(PasswordHasher, BoundsHashesRunningAtOnce)
{
    ServerCrypto::Init();
    // Large enough that the hashes of eight threads overlap.
    PasswordHasher hasher(1, 4 * 1024 * 1024, 2);
    const std::string hash = hasher.Hash("password1");
    std::vector<std::thread> threads;
    std::atomic<int> verified { 0 };
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            for (int n = 0; n < 3; ++n)
                verified += hasher.Verify(hash, "password1") ? 1 : 0;
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(verified, 24);
    // Equality checks both sides: the cap of 2 was never passed, and two hashes did run together.
    // Cheaper hashes might finish without overlapping and leave the peak at 1, so the memory cost
    // above matters to this line.
    EXPECT_EQ(hasher.PeakParallel(), 2);
}

TEST(PageTemplate, FillsEscapedAndRawSlots)
{
    PageTemplate t;
    t.SetText("<p>{{name}}</p>{{{html}}}{{missing}}{{unclosed");
    // Double braces escape the five HTML characters and triple braces insert the value as it is. A
    // name without a value renders as nothing, and an opening without its closing braces stays in
    // the page as text.
    EXPECT_EQ(t.Render({ { "name", "<b>\"Tom\" & 'Jerry'</b>" }, { "html", "<i>ok</i>" } }),
        "<p>&lt;b&gt;&quot;Tom&quot; &amp; &#39;Jerry&#39;&lt;/b&gt;</p><i>ok</i>{{unclosed");
}

TEST(GoodsCatalog, LoadCases)
{
    struct Case {
        const char* name;
        const char* json;
        // Null marks the one valid list; otherwise this is a piece of the message, mostly the
        // quoted name of the offending field.
        const char* errorPart;
    };
    // Amounts are text made of digits only, while prices must be JSON numbers. Ids start above
    // zero and are unique across types: the repeated id is refused although one entry is coin and
    // the other gem.
    const Case cases[] = {
        { "valid", R"([{"goodsid":1,"coin":"100","image":"coin_a.png","price":199,"type":"coin"}])",
            nullptr },
        { "not an array", R"({"goodsid":1})", "not a JSON array" },
        { "not JSON", "[", "not a JSON array" },
        { "id twice",
            R"([{"goodsid":1,"coin":"1","image":"a","price":1,"type":"coin"},{"goodsid":1,"coin":"1","image":"a","price":1,"type":"gem"}])",
            "used twice" },
        { "amount not digits", R"([{"goodsid":1,"coin":"1k","image":"a","price":1,"type":"coin"}])",
            "'coin'" },
        { "price as text", R"([{"goodsid":1,"coin":"1","image":"a","price":"1","type":"coin"}])", "'price'" },
        { "unknown type", R"([{"goodsid":1,"coin":"1","image":"a","price":1,"type":"gold"}])", "'type'" },
        { "zero id", R"([{"goodsid":0,"coin":"1","image":"a","price":1,"type":"coin"}])", "'goodsid'" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GoodsCatalog catalog;
        const auto error = catalog.LoadText(c.json, "goods.json");
        if (!c.errorPart) {
            ASSERT_FALSE(error) << *error;
            ASSERT_NE(catalog.Find(1), nullptr);
            // The text "100" from the list comes back as a number, and an id that is not listed
            // gives a null pointer, which callers must check for.
            EXPECT_EQ(catalog.Find(1)->Amount(), 100);
            EXPECT_EQ(catalog.Find(2), nullptr);
            continue;
        }
        ASSERT_TRUE(error);
        EXPECT_NE(error->find(c.errorPart), std::string::npos) << *error;
        // The second argument of LoadText is only a label here, no such file is read, and each
        // message must carry it so that the operator knows which list to mend.
        EXPECT_NE(error->find("goods.json"), std::string::npos) << *error;
    }
}

TEST(GoodsCatalog, ShippedListLoads)
{
    const char* source = std::getenv("RUNEDEEP_SOURCE_DIR");
    GoodsCatalog catalog;
    const auto error = catalog.LoadFile(std::string(source ? source : ".") + "/data/goods.json");
    ASSERT_FALSE(error) << *error;
    // An empty array might load without an error, so the shipped list is also required to hold at
    // least one entry.
    EXPECT_FALSE(catalog.All().empty());
}

} // namespace
