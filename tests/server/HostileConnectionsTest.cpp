// The executable under clients that hold connections: slow senders, idle TLS sockets, too many
// sockets from one address; and what it leaves on disk, how fast it stops, what `credit` takes.
#include "ServerCrypto.h"
#include "ServerProcess.h"
#include "Storage.h"
#include "TestServer.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A client socket to 127.0.0.1:port from the given loopback source address; -1 on failure.
int Connect(int port, const char* source = "127.0.0.1")
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    sockaddr_in from {};
    from.sin_family = AF_INET;
    inet_pton(AF_INET, source, &from.sin_addr);
    sockaddr_in to {};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    if (bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0
        || connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Whether the server closed the socket within waitMs (end of stream or a reset).
bool ClosedByServer(int fd, int waitMs)
{
    // The wait runs in 20 ms polls up to the deadline. Bytes that arrive are read and dropped,
    // because only a zero-length read or a real error means closed; EAGAIN just means there is
    // nothing to read yet. A socket that is already closed returns at once, so checking many in a
    // row costs little after the first.
    const auto end = Clock::now() + std::chrono::milliseconds(waitMs);
    while (Clock::now() < end) {
        pollfd p { fd, POLLIN, 0 };
        if (poll(&p, 1, 20) > 0) {
            char buffer[256];
            const ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK))
                return true;
        }
    }
    return false;
}

// One request on a raw socket; the status of the answer, 0 when none came.
int RawGet(int fd, const std::string& path)
{
    const std::string request = "GET " + path + " HTTP/1.1\r\nHost: test\r\n\r\n";
    // MSG_NOSIGNAL turns a write to a socket the server has closed into an error return instead of
    // a SIGPIPE that would kill the test program. A descriptor of -1 also fails here and yields 0.
    if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size()))
        return 0;
    std::string answer;
    const auto end = Clock::now() + std::chrono::seconds(5);
    // Reading stops at the blank line after the headers, so part of a body may stay unread. The
    // request asks for no close, which under HTTP/1.1 leaves the connection open; the cap and stop
    // tests count on that.
    while (answer.find("\r\n\r\n") == std::string::npos && Clock::now() < end) {
        pollfd p { fd, POLLIN, 0 };
        if (poll(&p, 1, 50) <= 0)
            continue;
        char buffer[512];
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        answer.append(buffer, static_cast<std::size_t>(n));
    }
    // "HTTP/1.1 " is nine characters, so in "HTTP/1.1 200 OK" the three from index 9 are "200". An
    // answer that starts in another way counts as none.
    return answer.rfind("HTTP/1.1 ", 0) == 0 ? std::stoi(answer.substr(9, 3)) : 0;
}

// Gives each test its own folder, at most one server process and a list of client sockets that
// stay open until TearDown. Tests either start the server through Serve or, when they need other
// paths or only the command line, write server.toml themselves.
class HostileConnections : public ::testing::Test {
protected:
    void SetUp() override
    {
        ServerCrypto::Init();
        dir = fs::temp_directory_path() / ("runedeep-hostile-" + ServerCrypto::RandomHex(8));
        fs::create_directories(dir);
    }
    void TearDown() override
    {
        // Sockets a test still holds are closed here, so a test that closes one itself must also
        // take it out of the list. The folder goes last, since the server's database and log lie
        // in it, and the error_code form keeps a failed removal from throwing.
        for (int fd : sockets)
            close(fd);
        server.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string Path(const std::string& name) const { return (dir / name).string(); }
    std::string Log() const
    {
        std::ifstream in(Path("server.log"));
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Starts the server with these settings (on top of a cheap hash) and returns its port.
    int Serve(const std::string& settings, std::vector<std::string> extra = {})
    {
        // The settings must come before the [argon2] header, because in TOML a key after a table
        // header belongs to that table. The temporary stream closes at the end of the statement,
        // so the file is complete before the process starts.
        std::ofstream(Path("server.toml")) << settings << "\n[argon2]\nops_limit = 1\nmem_limit_kib = 8\n";
        std::vector<std::string> args { "serve", "--config", Path("server.toml"), "--db",
            "sqlite:" + Path("server.db"), "--listen", "127.0.0.1:0", "--ready-file", Path("ready"), "--data",
            TestServer::DataDir() };
        args.insert(args.end(), extra.begin(), extra.end());
        server = std::make_unique<ServerProcess>(args, Path("server.log"));
        const std::string address = ServerProcess::WaitForReadyFile(Path("ready"), 10000);
        EXPECT_FALSE(address.empty()) << Log();
        return address.empty() ? 0 : std::stoi(address.substr(address.rfind(':') + 1));
    }
    int Open(int port, const char* source = "127.0.0.1")
    {
        const int fd = Connect(port, source);
        EXPECT_GE(fd, 0) << source;
        if (fd >= 0)
            sockets.push_back(fd);
        return fd;
    }

    fs::path dir;
    std::unique_ptr<ServerProcess> server;
    std::vector<int> sockets;
};

// The health route answers promptly whatever the held sockets do: each probe must come back
// far inside the header deadline that would otherwise free the server.
template <typename Client> void ExpectHealthyWhileHeld(Client& probe, int probes)
{
    probe.set_connection_timeout(1);
    probe.set_read_timeout(1);
    for (int i = 0; i < probes; ++i) {
        const auto r = probe.Get("/healthcheck");
        // ASSERT leaves only this helper, not the test that called it. The slow sender test
        // therefore still reaches its join after a failed probe.
        ASSERT_TRUE(r) << "probe " << i << ": " << httplib::to_string(r.error());
        EXPECT_EQ(r->status, 200);
    }
}

TEST_F(HostileConnections, SlowSendersAreCutAtTheHeaderDeadlineAndHoldUpNothing)
{
    // The peer cap is raised to 1000 because all 60 sockets come from one address; they must end
    // by the deadline and not by being refused.
    const int port
        = Serve("header_timeout_seconds = 2\nkeep_alive_seconds = 2\nmax_connections_per_peer = 1000");
    ASSERT_GT(port, 0);
    constexpr int kSlow = 60;
    for (int i = 0; i < kSlow; ++i)
        Open(port);
    // One byte per socket every 100 ms: a request that never ends.
    std::atomic<bool> sending { true };
    std::thread trickle([&] {
        const std::string request = "GET /healthcheck HTTP/1.1\r\nHost: slow\r\nX-Padding: ";
        // Every round sends the same position of the text to each socket, and past the end it
        // repeats the last character, a space inside the X-Padding value, so the headers never
        // finish. The text is 50 bytes, about five seconds at this pace, so the two-second
        // deadline already falls inside it.
        for (std::size_t n = 0; sending; ++n) {
            for (int fd : sockets)
                send(fd, &request[std::min(n, request.size() - 1)], 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    httplib::Client probe("127.0.0.1", port);
    ExpectHealthyWhileHeld(probe, 20);
    int cut = 0;
    // The trickle must go on during this check, otherwise the sockets would be merely idle. Both
    // threads walk the socket list without a lock, so nothing may be added or removed before the
    // join. The 4000 ms allowance is twice the header deadline.
    for (int fd : sockets)
        cut += ClosedByServer(fd, 4000) ? 1 : 0;
    sending = false;
    trickle.join();
    EXPECT_EQ(cut, kSlow) << "every trickling request ends at the header deadline";
}

TEST_F(HostileConnections, IdleTlsSocketsHoldUpNothing)
{
    TestServer::WriteSelfSignedCertificate(Path("cert.pem"), Path("key.pem"));
    const int port
        = Serve("header_timeout_seconds = 2\nkeep_alive_seconds = 2\nmax_connections_per_peer = 1000",
            { "--cert", Path("cert.pem"), "--key", Path("key.pem") });
    ASSERT_GT(port, 0);
    // Half never start their handshake, half finish it and then say nothing.
    SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
    std::vector<SSL*> sessions;
    for (int i = 0; i < 40; ++i) {
        const int fd = Open(port);
        // Even numbers stay bare TCP connections, odd ones complete a handshake, which makes 20 of
        // each kind when every connect succeeds.
        if (i % 2 == 0 || fd < 0)
            continue;
        SSL* ssl = SSL_new(ctx);
        SSL_set_fd(ssl, fd);
        EXPECT_EQ(SSL_connect(ssl), 1);
        sessions.push_back(ssl);
    }
    httplib::SSLClient probe("127.0.0.1", port);
    probe.enable_server_certificate_verification(false);
    ExpectHealthyWhileHeld(probe, 20);
    int cut = 0;
    // The check works on the raw descriptor beneath TLS. Records the server may send after the
    // handshake or before closing are discarded as data, and only the end of the TCP stream
    // counts.
    for (int fd : sockets)
        cut += ClosedByServer(fd, 4000) ? 1 : 0;
    EXPECT_EQ(cut, 40) << "idle sockets end at the header deadline";
    // SSL_set_fd does not hand over ownership of the descriptor, so freeing the session leaves it
    // open for TearDown to close.
    for (SSL* ssl : sessions)
        SSL_free(ssl);
    SSL_CTX_free(ctx);
}

TEST_F(HostileConnections, ConnectionsAreCappedPerPeerAndInAll)
{
    const int port = Serve("max_connections_per_peer = 3\nmax_connections = 5\nkeep_alive_seconds = 30");
    ASSERT_GT(port, 0);
    struct Case {
        const char* name;
        const char* source;
        bool served;
    };
    const Case cases[] = {
        { "first of a peer", "127.0.0.1", true },
        { "second of a peer", "127.0.0.1", true },
        { "third of a peer", "127.0.0.1", true },
        { "one past the peer cap", "127.0.0.1", false },
        { "another peer", "127.0.0.2", true },
        { "its second, the fifth in all", "127.0.0.2", true },
        { "one past the cap in all", "127.0.0.3", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int fd = Open(port, c.source);
        if (c.served)
            EXPECT_EQ(RawGet(fd, "/healthcheck"), 200);
        else
            EXPECT_TRUE(ClosedByServer(fd, 2000));
    }
    // A connection that ends gives its place back.
    close(sockets.front());
    // Without the erase TearDown would close this number again, and by then it may belong to the
    // socket opened below. The pause gives the server time to notice the close.
    sockets.erase(sockets.begin());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(RawGet(Open(port, "127.0.0.3"), "/healthcheck"), 200);
    EXPECT_NE(Log().find("refusing connections"), std::string::npos);
}

TEST_F(HostileConnections, StopsWithoutWaitingOutKeepAlive)
{
    const int port = Serve("keep_alive_seconds = 60");
    ASSERT_GT(port, 0);
    // Each connection has had its answer and is now idle under a 60-second keep-alive, which is
    // what a slow stop would wait for.
    for (int i = 0; i < 8; ++i)
        ASSERT_EQ(RawGet(Open(port), "/healthcheck"), 200);
    const auto start = Clock::now();
    server->Signal(SIGTERM);
    EXPECT_EQ(server->Wait(5000), 0) << Log();
    const std::chrono::duration<double, std::milli> took = Clock::now() - start;
    // Far below the keep-alive of the open connections; the stop time itself is a figure of
    // bench/server/wrk_load.sh.
    EXPECT_LT(took.count(), 5000);
    RecordProperty("stop_ms", std::to_string(took.count()));
}

TEST_F(HostileConnections, TheDatabaseIsTheOwnersAlone)
{
    // The test creates neither "fresh" nor "folder", so the server has to make them, and their
    // modes are its own doing.
    const std::string db = Path("fresh/folder/server.db");
    std::ofstream(Path("server.toml")) << "[argon2]\nops_limit = 1\nmem_limit_kib = 8\n";
    server = std::make_unique<ServerProcess>(
        std::vector<std::string> { "serve", "--config", Path("server.toml"), "--db", "sqlite:" + db,
            "--listen", "127.0.0.1:0", "--ready-file", Path("ready"), "--data", TestServer::DataDir() },
        Path("server.log"));
    ASSERT_FALSE(ServerProcess::WaitForReadyFile(Path("ready"), 10000).empty()) << Log();
    struct Case {
        std::string path;
        unsigned mode;
    };
    const Case cases[] = {
        { db, 0600 },
        { db + "-wal", 0600 },
        { Path("fresh/folder"), 0700 },
        { Path("ready"), 0600 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The modes are read while the server runs, since SQLite normally removes the -wal file
        // when the last connection closes. Masking with 0777 drops the file type bits, so a
        // directory's 040700 compares as 0700.
        struct stat st { };
        ASSERT_EQ(stat(c.path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, c.mode);
    }
}

TEST_F(HostileConnections, CreditRefusesAmountsTheGameCannotTake)
{
    const std::string db = "sqlite:" + Path("server.db");
    std::ofstream(Path("server.toml")) << "[argon2]\nops_limit = 1\nmem_limit_kib = 8\n";
    ServerConfig config = TestServer::CheapConfig();
    int64_t userId = 0;
    {
        // The inner scope destroys this storage object before the credit commands open the same
        // database from their own processes.
        std::string error;
        auto storage = Storage::Open(db, config, error);
        ASSERT_TRUE(storage) << error;
        storage->Migrate();
        userId = *storage->CreateUser("support@example.com", "x", 1);
    }
    struct Case {
        const char* option;
        const char* value;
        int code;
    };
    // The limit is that of a signed 32-bit number: 2147483647 passes and 2147483648 does not. The
    // gem amount is the largest signed 64-bit value, so a parser that only checks for 64-bit
    // overflow would let it through. "1e3" and "12abc" start with digits but are not wholly
    // digits.
    const Case cases[] = {
        { "--coin", "99999999999999999999", 2 },
        { "--coin", "2147483648", 2 },
        { "--gem", "9223372036854775807", 2 },
        { "--coin", "-5", 2 },
        { "--coin", "1e3", 2 },
        { "--gem", "12abc", 2 },
        { "--coin", "2147483647", 0 },
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.option) + " " + c.value);
        std::string output;
        // Each run gets its own source, T-0 to T-6, so no case can be mistaken for a repeat of an
        // earlier one.
        EXPECT_EQ(ServerProcess::RunToEnd(
                      { "credit", "--config", Path("server.toml"), "--db", db, "--email",
                          "support@example.com", c.option, c.value, "--source", "T-" + std::to_string(n++) },
                      output),
            c.code)
            << output;
        if (c.code != 0) {
            EXPECT_NE(output.find(c.value), std::string::npos) << "the refusal names the value: " << output;
        }
    }
    std::string error;
    auto storage = Storage::Open(db, config, error);
    ASSERT_TRUE(storage) << error;
    // The credits are read back from the database, so an amount that was refused on screen but
    // still stored would show up in these totals.
    const CreditTotals totals = storage->CollectCredits(userId, 2);
    EXPECT_EQ(totals.coin, INT32_MAX) << "only the amount in range was credited";
    EXPECT_EQ(totals.gem, 0);
}

} // namespace
