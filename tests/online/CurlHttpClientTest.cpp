// The libcurl client against a small server in this process: forms, error answers, time-outs,
// refused redirects and TLS verification with a certificate made for the test.
#include "OnlineTestSupport.h"

#include "platform/CurlHttpClient.h"
#include "platform/Settings.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

// The handlers run on the server's own threads and touch no state of the test, so they need no
// locking. Each path produces one kind of outcome that the tests below expect from the client.
void AddRoutes(httplib::Server& server)
{
    server.Get("/hello", [](const httplib::Request&, httplib::Response& res) { res.set_content("hi", "text/plain"); });
    server.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
        // Content type and raw body are joined by '|', so a single comparison checks both the
        // header and the exact percent-encoding on the wire.
        res.set_content(req.get_header_value("Content-Type") + "|" + req.body, "text/plain");
    });
    server.Get("/refused", [](const httplib::Request&, httplib::Response& res) {
        res.status = 401;
        res.set_content("{\"code\":401,\"msg\":\"please sign in again\"}", "application/json");
    });
    server.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
        // 1.5 s is five times the 0.3 s limit the time-out test sets, so the client must give up
        // well before this answer is sent.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        res.set_content("late", "text/plain");
    });
    server.Get("/moved", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/hello"); });
    server.Get("/huge", [](const httplib::Request&, httplib::Response& res) {
        // Ten bytes past the limit is enough to cross it, and tying the size to the constant keeps
        // the case valid if the limit changes.
        res.set_content(std::string(CurlHttpClient::MaxBodyBytes + 10, 'x'), "text/plain");
    });
}

HttpRequest Req(const std::string& method, const std::string& url,
    std::vector<std::pair<std::string, std::string>> form = {})
{
    HttpRequest r;
    r.method = method;
    r.url = url;
    r.form = std::move(form);
    return r;
}

// A loopback port that nothing listens on: bound for a moment to learn a free one, then closed.
int ClosedPort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port field is still zero here, which asks the system to choose a free port; getsockname
    // then reads back which one it chose.
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

// A server on a free loopback port, served from its own thread for the test's length.
struct LocalServer {
    // Held by pointer to the base class, so the TLS test can pass an SSLServer through the same
    // constructor.
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    int port { 0 };

    explicit LocalServer(std::unique_ptr<httplib::Server> s)
        : server(std::move(s))
    {
        AddRoutes(*server);
        // Binding happens before the thread starts, so the port is already known when Url is first
        // called.
        port = server->bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server->listen_after_bind(); });
        // Waiting for the accept loop means that even a very short test has a running server for
        // the destructor to stop.
        while (!server->is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LocalServer()
    {
        // The order matters: listen_after_bind returns only once the server is stopped, so joining
        // first would wait forever. The join also keeps the members alive until the thread, which
        // uses them through this, has ended.
        server->stop();
        thread.join();
    }
    std::string Url(const std::string& scheme, const std::string& path) const
    {
        return scheme + "://127.0.0.1:" + std::to_string(port) + path;
    }
};

class CurlHttpClientTest : public ::testing::Test {
protected:
    // The settings are one object shared by the whole process. Resetting them on both sides keeps
    // the CA file set by the TLS test from reaching another test.
    void SetUp() override { Settings::Current() = Settings {}; }
    void TearDown() override { Settings::Current() = Settings {}; }

    // Sends one request and polls the client until it finishes. The callback count belongs to the
    // fixture and adds up over all fetches of a test, so it is compared with the number of
    // requests made so far.
    std::shared_ptr<WebRequest> Fetch(CurlHttpClient& client, HttpRequest request, int timeoutMs = 8000)
    {
        auto op = client.Send(std::move(request), [this](WebRequest&) { ++callbacks; });
        EXPECT_TRUE(OnlineTest::PollUntilDone(client, *op, timeoutMs)) << "request did not finish";
        return op;
    }
    int callbacks { 0 };
};

TEST_F(CurlHttpClientTest, PlainHttpAnswersAndForms)
{
    LocalServer local(std::make_unique<httplib::Server>());
    CurlHttpClient client;

    auto hello = Fetch(client, Req("GET", local.Url("http", "/hello")));
    EXPECT_TRUE(hello->ok()) << hello->error;
    EXPECT_EQ(hello->status, 200);
    EXPECT_EQ(hello->body, "hi");
    EXPECT_EQ(callbacks, 1);

    // The values hold characters that have a meaning in a form. The '&' and '=' inside the
    // password must arrive as %26 and %3D, or the server would split it into two fields; the space
    // becomes %20, not '+'.
    HttpRequest post = Req("POST", local.Url("http", "/echo"), { { "email", "a b@c.d" }, { "passwd", "p&q=r" } });
    auto echo = Fetch(client, post);
    EXPECT_EQ(echo->body, "application/x-www-form-urlencoded|email=a%20b%40c.d&passwd=p%26q%3Dr");

    // The body of an error answer carries its reasons, so it is kept.
    auto refused = Fetch(client, Req("GET", local.Url("http", "/refused")));
    // ok() tells that an answer arrived, not that the server agreed: a 401 still counts as ok, and
    // callers must look at the status.
    EXPECT_TRUE(refused->ok());
    EXPECT_EQ(refused->status, 401);
    EXPECT_EQ(refused->body, "{\"code\":401,\"msg\":\"please sign in again\"}");
    EXPECT_EQ(client.InFlight(), 0u);
}

TEST_F(CurlHttpClientTest, FailuresFinishWithAnError)
{
    LocalServer local(std::make_unique<httplib::Server>());
    CurlHttpClient client;

    HttpRequest slow = Req("GET", local.Url("http", "/slow"));
    slow.timeout = 0.3f;
    const int closedPort = ClosedPort();
    struct Case {
        const char* name;
        HttpRequest request;
    };
    const Case cases[] = {
        { "overall time-out", slow },
        { "nothing listens", Req("GET", "http://127.0.0.1:" + std::to_string(closedPort) + "/hello") },
        { "redirects are not followed into another request", Req("GET", local.Url("http", "/moved")) },
        { "answer too large", Req("GET", local.Url("http", "/huge")) },
        { "not a web address", Req("GET", "file:///etc/passwd") },
        { "unknown method", Req("BREW", local.Url("http", "/hello")) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto op = Fetch(client, c.request);
        ASSERT_TRUE(op->isDone);
        // A redirect is the one case here that is not a failure. The client hands over the 302
        // itself; a body of "hi" would show that it had gone on to /hello.
        if (std::string(c.name).rfind("redirects", 0) == 0) {
            EXPECT_EQ(op->status, 302);
            EXPECT_NE(op->body, "hi");
            continue;
        }
        EXPECT_FALSE(op->error.empty());
        EXPECT_FALSE(op->ok());
        // No partial data is handed over, even for the oversized answer, of which some bytes may
        // have arrived.
        EXPECT_TRUE(op->body.empty());
    }
    // Each case runs its callback exactly once, including the file address and the unknown method,
    // so a caller can rely on being told of a failure.
    EXPECT_EQ(callbacks, static_cast<int>(std::size(cases)));
}

TEST_F(CurlHttpClientTest, ManyRequestsInFlightAtOnce)
{
    LocalServer local(std::make_unique<httplib::Server>());
    CurlHttpClient client;
    std::vector<std::shared_ptr<WebRequest>> ops;
    for (int i = 0; i < 8; ++i)
        ops.push_back(client.Send(Req("GET", local.Url("http", "/hello"))));
    // Nothing has polled the client yet, so all eight still count as in flight, however fast the
    // server answers.
    EXPECT_EQ(client.InFlight(), 8u);
    // Polling for one request drives the whole client, so later ones may already be done when
    // their turn comes.
    for (auto& op : ops)
        ASSERT_TRUE(OnlineTest::PollUntilDone(client, *op, 8000));
    for (auto& op : ops)
        EXPECT_EQ(op->body, "hi");
}

TEST_F(CurlHttpClientTest, TlsIsVerifiedAgainstTheExtraAuthority)
{
    OnlineTest::ScratchDir dir("runedeep-curl");
    const std::string cert = dir.Path("cert.pem"), key = dir.Path("key.pem");
    const std::string otherCert = dir.Path("other.pem"), otherKey = dir.Path("other-key.pem");
    ASSERT_TRUE(OnlineTest::MakeCertificate(cert, key, "IP:127.0.0.1,DNS:localhost")) << "openssl failed";
    ASSERT_TRUE(OnlineTest::MakeCertificate(otherCert, otherKey, "DNS:elsewhere.example")) << "openssl failed";
    LocalServer local(std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str()));

    {
        SCOPED_TRACE("the system's authorities do not know the test certificate");
        CurlHttpClient client;
        auto op = Fetch(client, Req("GET", local.Url("https", "/hello")));
        EXPECT_FALSE(op->error.empty());
        EXPECT_TRUE(op->body.empty());
    }
    {
        SCOPED_TRACE("the CA file of the settings is trusted");
        // Set before the client is constructed. It stays in force for the next block too, where
        // the client gets its authority through the constructor.
        Settings::Current().caFile = cert;
        CurlHttpClient client;
        auto op = Fetch(client, Req("GET", local.Url("https", "/hello")));
        EXPECT_TRUE(op->ok()) << op->error;
        EXPECT_EQ(op->body, "hi");
    }
    {
        SCOPED_TRACE("a trusted certificate for another host name is refused");
        // The server shows its own certificate; trusting only one made for another name must
        // not let it through.
        LocalServer wrongName(std::make_unique<httplib::SSLServer>(otherCert.c_str(), otherKey.c_str()));
        // Trusting this certificate removes the unknown-authority error, so the name mismatch is
        // what is left to refuse the connection.
        CurlHttpClient client(otherCert);
        auto op = Fetch(client, Req("GET", wrongName.Url("https", "/hello")));
        EXPECT_FALSE(op->error.empty());
        EXPECT_TRUE(op->body.empty());
    }
}

}
