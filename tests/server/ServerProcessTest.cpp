// The executable itself: start-up and stop, refusals, support commands and a hard kill.
#include "ServerProcess.h"
#include "ServerCrypto.h"
#include "Storage.h"
#include "TestServer.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <signal.h>
#include <sqlite3.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

namespace {

namespace fs = std::filesystem;

// Gives each test its own randomly named directory for the config, database, ready file and logs,
// so that tests running side by side share no state.
class ServerProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ServerCrypto::Init();
        dir = fs::temp_directory_path() / ("runedeep-process-" + ServerCrypto::RandomHex(8));
        fs::create_directories(dir);
        // Minimal password hashing cost, so that registering and logging in take little of a
        // test's time.
        std::ofstream(dir / "cheap.toml") << "[argon2]\nops_limit = 1\nmem_limit_kib = 8\n";
    }
    void TearDown() override
    {
        // With an error_code, remove_all reports a failure there instead of throwing out of the
        // teardown.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string Path(const std::string& name) const { return (dir / name).string(); }
    std::string Db() const { return "sqlite:" + Path("server.db"); }
    std::vector<std::string> ServeArgs(const std::string& ready) const
    {
        // Port 0 lets the system pick a free port, which the test then learns from the ready file.
        // The order matters: the storm test replaces element 2, the value of --config.
        return { "serve", "--config", Path("cheap.toml"), "--db", Db(), "--listen", "127.0.0.1:0",
            "--ready-file", Path(ready), "--data", TestServer::DataDir() };
    }
    std::string Log(const std::string& name) const
    {
        // Mostly used as the message of a failed check; a log that cannot be opened reads as an
        // empty string.
        std::ifstream in(Path(name));
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path dir;
};

httplib::Client ClientFor(const std::string& address)
{
    const auto colon = address.rfind(':');
    httplib::Client c(address.substr(0, colon), std::stoi(address.substr(colon + 1)));
    c.set_connection_timeout(2);
    c.set_read_timeout(5);
    return c;
}

TEST_F(ServerProcessTest, ReadyFileAndCleanStopOnSignals)
{
    for (int signal : { SIGTERM, SIGINT }) {
        SCOPED_TRACE(signal);
        // A ready file left from the round before would be read at once and give the address of a
        // server that has already stopped.
        fs::remove(Path("ready"));
        ServerProcess server(ServeArgs("ready"), Path("serve.log"));
        const std::string address = ServerProcess::WaitForReadyFile(Path("ready"), 10000);
        // rfind with position 0 is a prefix test: it yields 0 only if the address starts with this
        // text. The empty address of a time-out fails it and prints the log.
        ASSERT_EQ(address.rfind("127.0.0.1:", 0), 0u) << Log("serve.log");
        // Once the ready file can be read, no temporary file may be left beside it.
        EXPECT_FALSE(fs::exists(Path("ready.tmp")));
        auto client = ClientFor(address);
        auto r = client.Get("/healthcheck");
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 200);
        // The query string of a request never reaches the log: it carries tokens and tickets.
        client.Get("/api/payment?userid=1&token=secretsecret&goodsid=1&paymentid=1");
        server.Signal(signal);
        // Zero proves that the server handled the signal. Dying from it would give 143 for SIGTERM
        // (128 + 15) or 130 for SIGINT (128 + 2). Waiting first also means the log is complete
        // when it is searched below.
        EXPECT_EQ(server.Wait(10000), 0) << Log("serve.log");
        EXPECT_NE(Log("serve.log").find("stopped"), std::string::npos);
        EXPECT_EQ(Log("serve.log").find("secretsecret"), std::string::npos);
    }
}

TEST_F(ServerProcessTest, ServesTlsFromTwelveOn)
{
    TestServer::WriteSelfSignedCertificate(Path("cert.pem"), Path("key.pem"));
    auto args = ServeArgs("ready");
    args.insert(args.end(), { "--cert", Path("cert.pem"), "--key", Path("key.pem") });
    ServerProcess server(args, Path("tls.log"));
    const std::string address = ServerProcess::WaitForReadyFile(Path("ready"), 10000);
    ASSERT_FALSE(address.empty()) << Log("tls.log");
    const int port = std::stoi(address.substr(address.rfind(':') + 1));
    {
        httplib::SSLClient client("127.0.0.1", port);
        // A self-signed certificate has no issuer the client knows, so verification would fail
        // before any request was sent.
        client.enable_server_certificate_verification(false);
        auto r = client.Get("/healthcheck");
        ASSERT_TRUE(r) << httplib::to_string(r.error());
        EXPECT_EQ(r->status, 200);
        EXPECT_EQ(r->get_header_value("Strict-Transport-Security"), "max-age=31536000");
    }
    {
        // A client that offers at most TLS 1.1 gets no connection.
        httplib::SSLClient old("127.0.0.1", port);
        old.enable_server_certificate_verification(false);
        SSL_CTX_set_min_proto_version(old.ssl_context(), TLS1_VERSION);
        SSL_CTX_set_max_proto_version(old.ssl_context(), TLS1_1_VERSION);
        // At its higher security levels OpenSSL 3 will not negotiate TLS 1.0 or 1.1 at all.
        // Without level 0 the client itself would give up, and the check would pass without
        // showing anything about the server.
        SSL_CTX_set_security_level(old.ssl_context(), 0);
        EXPECT_FALSE(old.Get("/healthcheck"));
    }
    {
        httplib::Client plain("127.0.0.1", port);
        plain.set_read_timeout(2);
        auto r = plain.Get("/healthcheck");
        // Both outcomes count as a refusal: no HTTP answer at all, or one with a status other than
        // 200.
        EXPECT_TRUE(!r || r->status != 200) << "no plain HTTP on the TLS port";
    }
    server.Signal(SIGTERM);
    EXPECT_EQ(server.Wait(10000), 0);
}

TEST_F(ServerProcessTest, RefusesToStartAndSaysWhy)
{
    std::ofstream(Path("unknown.toml")) << "listen_address = \"127.0.0.1:0\"\n";
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int code;
        const char* says;
    };
    // Two exit codes are told apart. Code 2 stands for a config file or command line that cannot
    // be used, code 1 for a well-formed command that is then turned down, such as plain HTTP on
    // 0.0.0.0.
    const Case cases[] = {
        { "unreadable config", { "serve", "--config", Path("missing.toml"), "--db", Db() }, 2,
            "cannot read" },
        { "unknown key", { "serve", "--config", Path("unknown.toml"), "--db", Db() }, 2,
            "unknown key 'listen_address'" },
        { "plain HTTP off loopback",
            { "serve", "--config", Path("cheap.toml"), "--db", Db(), "--listen", "0.0.0.0:0", "--data",
                TestServer::DataDir() },
            1, "refusing plain HTTP" },
        { "unknown database kind", { "migrate", "--db", "mysql://root:hunter2@db/x" }, 1,
            "unknown database kind 'mysql'" },
        { "no subcommand", {}, 2, "" },
        { "credit without a source", { "credit", "--db", Db(), "--email", "a@b.co", "--coin", "5" }, 2,
            "--source" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string output;
        EXPECT_EQ(ServerProcess::RunToEnd(c.args, output), c.code) << output;
        EXPECT_NE(output.find(c.says), std::string::npos) << output;
        // Only the mysql row carries this password, in its URL; the check runs on each row because
        // the loop body is shared.
        EXPECT_EQ(output.find("hunter2"), std::string::npos) << "a database password is never repeated";
    }
}

TEST_F(ServerProcessTest, SupportCommands)
{
    std::string output;
    ASSERT_EQ(ServerProcess::RunToEnd({ "migrate", "--config", Path("cheap.toml"), "--db", Db() }, output), 0)
        << output;
    EXPECT_NE(output.find("schema version 1"), std::string::npos);

    // The account and its copies are written straight through Storage, in a block of its own so
    // that this handle is closed before the commands open the same file.
    ServerConfig config = TestServer::CheapConfig();
    config.db = Db();
    int64_t userId = 0;
    {
        std::string error;
        auto storage = Storage::Open(config.db, config, error);
        ASSERT_TRUE(storage) << error;
        userId = *storage->CreateUser("support@example.com", "x", 1);
        // Stored in this order, so the 8-character copy is the newest and "b25l" the oldest. The
        // history and restore checks below depend on that order.
        for (const char* copy : { "b25l", "dHdv", "dGhyZWU=" })
            storage->StoreCopy(userId, copy, 1'700'000'000'000, 5);
    }
    // Adds the config and database to each command. output is captured by reference and replaced
    // by each run, so a check must come before the next call.
    const auto run = [&](std::vector<std::string> args) {
        args.insert(args.end(), { "--config", Path("cheap.toml"), "--db", Db() });
        return ServerProcess::RunToEnd(args, output);
    };
    ASSERT_EQ(run({ "credit", "--email", " Support@Example.com", "--coin", "300", "--gem", "4", "--source",
                  "T-1" }),
        0)
        << output;
    EXPECT_NE(output.find("credited 300 coin, 4 gem"), std::string::npos) << output;
    // The same source again succeeds with exit code 0 but adds nothing, so repeating a credit
    // command does no harm. The totals at the end of the test confirm it.
    ASSERT_EQ(run({ "credit", "--email", "support@example.com", "--coin", "300", "--source", "T-1" }), 0);
    EXPECT_NE(output.find("already credited"), std::string::npos) << output;
    EXPECT_EQ(run({ "credit", "--email", "nobody@example.com", "--coin", "1", "--source", "T-2" }), 1);
    EXPECT_NE(output.find("no account"), std::string::npos);
    // Neither --coin nor --gem is given, so there is nothing to credit and the command line is
    // rejected with 2.
    EXPECT_EQ(run({ "credit", "--email", "support@example.com", "--source", "T-3" }), 2);

    ASSERT_EQ(run({ "history", "--email", "support@example.com" }), 0);
    // Copies are numbered from the newest: number 1 is the 8-character one, number 3 the first
    // stored. The time is 1,700,000,000,000 milliseconds after the Unix epoch.
    EXPECT_NE(output.find("1  2023-11-14 22:13:20 UTC  8 bytes"), std::string::npos) << output;
    EXPECT_NE(output.find("3  2023-11-14 22:13:20 UTC  4 bytes"), std::string::npos) << output;
    ASSERT_EQ(run({ "restore", "--email", "support@example.com", "--copy", "3" }), 0) << output;
    // The history is far shorter than nine copies, so this number matches none.
    EXPECT_EQ(run({ "restore", "--email", "support@example.com", "--copy", "9" }), 1);

    std::string error;
    auto storage = Storage::Open(config.db, config, error);
    ASSERT_TRUE(storage) << error;
    // Restoring number 3 has made the oldest copy the newest again.
    EXPECT_EQ(storage->NewestCopy(userId), "b25l");
    // 300 and not 600 coins: the second T-1 credit was not added, and neither were the failed
    // commands.
    const CreditTotals totals = storage->CollectCredits(userId, 2);
    EXPECT_EQ(totals.coin, 300);
    EXPECT_EQ(totals.gem, 4);
}

// A storm of uploads, the server killed hard in the middle, then restarted on the same file:
// every copy the server answered 200 for is still there and the database is sound.
TEST_F(ServerProcessTest, KilledMidStormLosesNoAnsweredCopy)
{
    // Differs from cheap.toml in synchronous = FULL, with which SQLite syncs to disk as part of a
    // commit.
    std::ofstream(Path("durable.toml"))
        << "[argon2]\nops_limit = 1\nmem_limit_kib = 8\n[sqlite]\nsynchronous = \"FULL\"\n";
    auto args = ServeArgs("ready");
    args[2] = Path("durable.toml");
    auto server = std::make_unique<ServerProcess>(args, Path("storm.log"));
    const std::string address = ServerProcess::WaitForReadyFile(Path("ready"), 10000);
    ASSERT_FALSE(address.empty()) << Log("storm.log");

    constexpr int kWriters = 6;
    // What one uploading thread knows about its account. acked and inFlight belong to that thread
    // until it is joined; only ackCount is read by the main thread meanwhile, which is why it is
    // atomic.
    struct Writer {
        std::string email, id, token;
        std::vector<std::string> acked;
        std::atomic<int> ackCount { 0 };
        std::string inFlight;
    };
    // Sized once and never grown: the atomic member makes Writer neither copyable nor movable, and
    // the threads keep references to the elements.
    std::vector<Writer> writers(kWriters);
    for (int i = 0; i < kWriters; ++i) {
        auto client = ClientFor(address);
        writers[i].email = "storm" + std::to_string(i) + "@example.com";
        auto r = client.Post(
            "/api/register", httplib::Params { { "email", writers[i].email }, { "passwd", "password1" } });
        ASSERT_TRUE(r && r->status == 200);
        const auto j = nlohmann::json::parse(r->body);
        writers[i].id = std::to_string(j["userid"].get<int64_t>());
        writers[i].token = j["token"];
    }
    std::atomic<bool> stop { false };
    std::vector<std::thread> threads;
    for (int i = 0; i < kWriters; ++i)
        threads.emplace_back([&, i] {
            auto client = ClientFor(address);
            Writer& w = writers[i];
            for (int n = 0; !stop && n < 100000; ++n) {
                // Distinct, valid Base64 of a few hundred bytes per upload.
                std::string copy = ServerCrypto::RandomHex(150);
                // Hex digits all belong to the Base64 alphabet, and 300 is a multiple of 4, so the
                // text is valid without padding.
                copy.resize(300);
                // Noted before the request goes out: if the kill cuts off the answer, the server
                // may still have stored this copy, and the checks below must recognise it.
                w.inFlight = copy;
                auto r = client.Post("/api/putconfig",
                    httplib::Params { { "userid", w.id }, { "token", w.token }, { "config", copy } });
                // No answer means that the connection is gone, so this writer ends and inFlight
                // keeps the copy whose fate is unknown.
                if (!r)
                    break;
                if (r->status == 200) {
                    w.acked.push_back(copy);
                    ++w.ackCount;
                }
            }
        });
    // However slow the disk, the kill lands in a storm that has got going on every account.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Asks for three answered uploads from every writer, so that no account enters the checks with
    // an empty list.
    const auto allGoing = [&] {
        for (const auto& w : writers)
            if (w.ackCount < 3)
                return false;
        return true;
    };
    while (!allGoing() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The writers keep uploading through this pause, so the kill meets a server under load.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    server->Signal(SIGKILL);
    // Reaps the process before the database is opened below. stop is set only afterwards, because
    // writers told to stop earlier could finish before the kill landed.
    server->Wait(5000);
    stop = true;
    for (auto& t : threads)
        t.join();

    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(Path("server.db").c_str(), &db), SQLITE_OK);
        sqlite3_stmt* stmt = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr), SQLITE_OK);
        // A sound database yields a single row with the text "ok"; otherwise the rows describe the
        // damage. This first read also makes SQLite recover from whatever journal the killed
        // process left.
        ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "ok");
        sqlite3_finalize(stmt);
        sqlite3_close(db);
    }

    fs::remove(Path("ready"));
    // The new process starts before the old object is destroyed. That is harmless because Wait has
    // already reaped the old one, so its destructor sends no signal.
    server = std::make_unique<ServerProcess>(args, Path("restart.log"));
    const std::string again = ServerProcess::WaitForReadyFile(Path("ready"), 10000);
    ASSERT_FALSE(again.empty()) << Log("restart.log");
    auto client = ClientFor(again);
    std::size_t answered = 0;
    ServerConfig config = TestServer::CheapConfig();
    std::string error;
    auto storage = Storage::Open(Db(), config, error);
    ASSERT_TRUE(storage) << error;
    for (const auto& w : writers) {
        SCOPED_TRACE(w.email);
        answered += w.acked.size();
        ASSERT_FALSE(w.acked.empty()) << "the storm never got going";
        auto r
            = client.Post("/api/login", httplib::Params { { "email", w.email }, { "passwd", "password1" } });
        ASSERT_TRUE(r && r->status == 200);
        const std::string newest = nlohmann::json::parse(r->body)["config"];
        // The newest copy is the last one answered, or the one whose answer the kill cut off.
        EXPECT_TRUE(newest == w.acked.back() || newest == w.inFlight);
        // And every answered copy that the history still keeps is readable, in order.
        const auto copies = storage->Copies(std::stoll(w.id));
        std::vector<std::string> kept;
        for (const auto& c : copies)
            kept.push_back(c.config);
        ASSERT_FALSE(kept.empty());
        // Lines up the two lists, both read from the newest. With A, B, C answered and D cut off
        // but stored, kept starts D, C, B and the comparison begins at index 1. If D was not
        // stored, kept starts with C and it begins at index 0.
        std::size_t k = kept.front() == w.acked.back() ? 0 : 1;
        // Ends with the shorter list, since the history may keep fewer copies than were answered.
        for (auto it = w.acked.rbegin(); it != w.acked.rend() && k < kept.size(); ++it, ++k)
            EXPECT_EQ(kept[k], *it);
    }
    // Three for each of the six writers, 18 in all, as allGoing demanded before the kill.
    EXPECT_GE(answered, 3u * kWriters);
    server->Signal(SIGTERM);
    EXPECT_EQ(server->Wait(10000), 0);
}

} // namespace
