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
    const ApiRequest ready { "GET", "/readyz", {}, {}, "127.0.0.1" };
    const ApiRequest login { "POST", "/api/login", {}, { { "email", "kept@example.com" }, { "passwd", "x" } },
        "127.0.0.1" };
    EXPECT_EQ(service.Handle(ready).status, 200);

    down = true;
    EXPECT_FALSE(storage.Ping());
    EXPECT_EQ(service.Handle(ready).status, 503);
    const ApiResponse refused = service.Handle(login);
    EXPECT_EQ(refused.status, 503);
    EXPECT_NE(refused.body.find("\"code\":503"), std::string::npos) << refused.body;
    EXPECT_THROW(storage.FindUserByEmail("kept@example.com"), SqlError);

    down = false;
    const int before = opened;
    EXPECT_TRUE(storage.Ping());
    EXPECT_GT(opened, before) << "a broken connection is replaced, not reused";
    EXPECT_TRUE(storage.FindUserByEmail("kept@example.com"));
    EXPECT_EQ(service.Handle(ready).status, 200);
    std::filesystem::remove_all(dir);
}

} // namespace
