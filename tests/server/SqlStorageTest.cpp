// The pooled SQL storage when the database goes away and comes back.
#include "SqlStorage.h"
#include "AccountService.h"
#include "ServerCrypto.h"
#include "SqliteConnection.h"
#include "TestServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

namespace {

// A connection that fails like a lost network link while the database is "down".
class FlakyConnection : public SqlConnection {
public:
    // Keeps a reference to the flag, not its value, so setting it breaks connections that are
    // already open. The flag must outlive each connection.
    FlakyConnection(const std::string& path, const std::atomic<bool>& isDown)
        : inner(path, "NORMAL")
        , down(isDown)
    {
    }
    SqlResult Exec(const std::string& sql, const std::vector<SqlValue>& params) override
    {
        if (down)
            throw SqlError("FlakyConnection: server closed the connection", false, true);
        return inner.Exec(sql, params);
    }
    void ExecScript(const std::string& script) override { inner.ExecScript(script); }

private:
    SqliteConnection inner;
    const std::atomic<bool>& down;
};

TEST(SqlStorage, DropsBrokenConnectionsAndHeals)
{
    ServerCrypto::Init();
    const auto dir
        = std::filesystem::temp_directory_path() / ("runedeep-flaky-" + ServerCrypto::RandomHex(6));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "flaky.db").string();
    std::atomic<bool> down { false };
    // Counts attempts to connect, including those that throw, because the factory increments it
    // before looking at down.
    std::atomic<int> opened { 0 };
    SqlStorage storage(
        SqlDialect::Sqlite(),
        [&] {
            ++opened;
            if (down)
                throw SqlError("FlakyConnection: cannot connect", false, true);
            return std::make_unique<FlakyConnection>(path, down);
        },
        2);
    storage.Migrate();
    ASSERT_TRUE(storage.CreateUser("kept@example.com", "h", 1));

    ServerConfig config = TestServer::CheapConfig();
    Metrics metrics;
    AccountService service(config, storage, GoodsCatalog {}, ServerPages {}, metrics);
    // Requests are handed straight to the service, so no listener or network takes part in this
    // test.
    const ApiRequest ready { "GET", "/readyz", {}, {}, "127.0.0.1" };
    const ApiRequest login { "POST", "/api/login", {}, { { "email", "kept@example.com" }, { "passwd", "x" } },
        "127.0.0.1" };
    EXPECT_EQ(service.Handle(ready).status, 200);

    down = true;
    // Ping reports the outage as false, while the lookup further down lets the SqlError through to
    // its caller. Handle stands in between and turns the failure into a 503 answer.
    EXPECT_FALSE(storage.Ping());
    EXPECT_EQ(service.Handle(ready).status, 503);
    const ApiResponse refused = service.Handle(login);
    EXPECT_EQ(refused.status, 503);
    EXPECT_NE(refused.body.find("\"code\":503"), std::string::npos) << refused.body;
    EXPECT_THROW(storage.FindUserByEmail("kept@example.com"), SqlError);

    down = false;
    // Read after the database is back and just before Ping, so only connections opened from here
    // on can raise the count.
    const int before = opened;
    EXPECT_TRUE(storage.Ping());
    EXPECT_GT(opened, before) << "a broken connection is replaced, not reused";
    EXPECT_TRUE(storage.FindUserByEmail("kept@example.com"));
    EXPECT_EQ(service.Handle(ready).status, 200);
    std::filesystem::remove_all(dir);
}

} // namespace

namespace {

// A database of the first schema version, with rows that version let in, brought up to date.
TEST(SqlStorage, UpgradeNormalisesAddressesAndSplitsLargeCredits)
{
    ServerCrypto::Init();
    const auto dir
        = std::filesystem::temp_directory_path() / ("runedeep-upgrade-" + ServerCrypto::RandomHex(6));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "old.db").string();
    {
        SqlDialect first = SqlDialect::Sqlite();
        // Cutting both lists to their first entry yields a dialect that stops at the first schema.
        // They are shortened together to stay the same length.
        first.migrations.resize(1);
        first.migrationEnds.resize(1);
        SqlStorage old(
            first, [&] { return std::make_unique<SqliteConnection>(path, "NORMAL"); }, 1);
        ASSERT_EQ(old.Migrate(), 1);
        // Raw inserts on a second connection bypass the checks of the storage class. The table is
        // empty, so the ids run from 1 to 4 in the order of the list, which the credits and the
        // cases below rely on.
        SqliteConnection c(path, "NORMAL");
        // The sharp s of the first address folds to "ss", which makes it collide with the second.
        // The third hides an invisible character between "zero" and "width".
        const char* emails[] = { "stra\u00dfe@example.com", "strasse@example.com",
            "zero\xe2\x80\x8bwidth@example.com", "rich@example.com" };
        for (const char* e : emails)
            c.Exec("INSERT INTO users (email, password_hash, created_at) VALUES ($1, 'h', 1)",
                { std::string(e) });
        c.Exec("INSERT INTO credits (user_id, coin, gem, source, created_at) VALUES (4, 5000000000, 3, "
               "'big', 1)");
        // collected_at is set, so these 9,000,000,000 coins were already paid out and must not
        // show up in the totals below.
        c.Exec("INSERT INTO credits (user_id, coin, gem, source, created_at, collected_at) "
               "VALUES (4, 9000000000, 0, 'old', 1, 2)");
    }
    ServerConfig config = TestServer::CheapConfig();
    std::string error;
    // The full dialect now opens the same file; the block above has closed the old connections.
    auto storage = Storage::Open("sqlite:" + path, config, error);
    ASSERT_TRUE(storage) << error;
    EXPECT_EQ(storage->Migrate(), 2);
    struct Case {
        const char* key;
        std::optional<int64_t> user;
    };
    const Case cases[] = {
        { "strasse@example.com", 1 }, // the older of two look-alikes keeps the address
        { "zerowidth@example.com", std::nullopt }, // held: no key matches it
        { "rich@example.com", 4 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const auto user = storage->FindUserByEmail(c.key);
        // Compares ids as optionals, so that "no account found" is an expected value like any
        // other.
        EXPECT_EQ(user ? std::optional<int64_t>(user->id) : std::nullopt, c.user);
    }
    // Held accounts are kept whole, under the address they had.
    ASSERT_TRUE(storage->FindUserById(2));
    // User 2 still has the address it was created with, though a lookup of that address now leads
    // to user 1.
    EXPECT_EQ(storage->FindUserById(2)->email, "strasse@example.com");
    ASSERT_TRUE(storage->FindUserById(3));
    // 5,000,000,000 coins arrive in answers the game can read, and nothing more or less; a
    // credit already collected stays collected.
    std::vector<int64_t> handed;
    int64_t gems = 0;
    // One answer carries at most 2,147,483,647 coins, the largest signed 32-bit value. Two full
    // answers make 4,294,967,294, the third brings the remaining 705,032,706, and the fourth shows
    // that nothing is left.
    for (int call = 0; call < 4; ++call) {
        const CreditTotals t = storage->CollectCredits(4, 10 + call);
        handed.push_back(t.coin);
        // Summed over the calls, because splitting the coins must not multiply or lose the 3 gems.
        gems += t.gem;
    }
    EXPECT_EQ(handed, (std::vector<int64_t> { 2147483647, 2147483647, 705032706, 0 }));
    EXPECT_EQ(gems, 3);
    std::filesystem::remove_all(dir);
}

} // namespace
