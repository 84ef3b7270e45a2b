/*
 * Accepts HTTP or TLS connections and turns each request into an answer from the account service,
 * the static site or the metrics. Bind must succeed before Run, which serves until Stop. Accepting
 * happens on the first I/O context; Admit checks the connection caps and hands the socket to one
 * context, where a Connection loops through header, body, dispatch and write. Routes that may wait
 * run on a storage or hashing pool and post their answer back to the connection's own thread.
 * Pending handlers hold a shared pointer to their Connection, so it lives as long as some step is
 * outstanding and gives its slot back when destroyed.
 */
#include "ApiServer.h"

#include "AccessLog.h"
#include "HttpForm.h"
#include "StaticSite.h"

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <openssl/ssl.h>
#include <spdlog/spdlog.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

// Far more than any request of the game, far less than a header flood.
constexpr std::uint32_t kHeaderLimit = 16 * 1024;
// After refusing a body that is too large, what the client still sends is read and thrown away
// for this long, so that the refusal is not lost to a reset.
constexpr auto kDrainTime = std::chrono::seconds(2);
// Bounds the wait for the peer's half of the TLS closing exchange, so a silent client cannot hold
// its slot for longer.
constexpr auto kTlsShutdownTime = std::chrono::seconds(1);

// The texts are fixed and hold no quotes or backslashes, so they go into the JSON without
// escaping. A status of 431 gives {"code":431,"msg":"the request header is too large"}; one
// without its own text gives "bad request".
std::string ErrorBody(int status)
{
    const char* msg = status == 413 ? "the request is too large"
        : status == 431             ? "the request header is too large"
        : status == 503             ? "the server is busy, please try again"
                                    : "bad request";
    return "{\"code\":" + std::to_string(status) + ",\"msg\":\"" + msg + "\"}";
}

// Takes the last entry of the chain, the one added by the proxy nearest to this server; entries
// before it may come from the client itself. "a, b " gives "b", a chain without a comma is used
// whole, and a blank last entry gives an empty string, on which Dispatch keeps the socket's
// address.
std::string ForwardedPeer(std::string_view chain)
{
    const auto comma = chain.rfind(',');
    std::string_view last = comma == std::string_view::npos ? chain : chain.substr(comma + 1);
    const auto first = last.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return std::string(last.substr(first, last.find_last_not_of(' ') - first + 1));
}

// Tells a connection that is gone or idle from a request that is malformed. The two category tests
// take in the remaining operating system and OpenSSL errors, since after a transport failure no
// answer could be delivered. HTTP parse errors fall through and get a 400 in Refuse.
bool QuietEnd(const beast::error_code& ec)
{
    return ec == http::error::end_of_stream || ec == beast::error::timeout || ec == asio::error::eof
        || ec == asio::error::operation_aborted || ec == asio::error::connection_reset
        || ec == asio::error::broken_pipe || ec == asio::ssl::error::stream_truncated
        || ec.category() == asio::error::get_system_category()
        || ec.category() == asio::error::get_ssl_category();
}

} // namespace

// State shared by the listeners, the connections and the pools. The order of the members matters,
// because C++ destroys them in reverse: what connections and routes use must stand above what runs
// them.
struct ApiServer::Impl {
    Impl(const ServerConfig& c, AccountService& s, Metrics& m);
    ~Impl();

    // A connection's place in the caps; given back when the connection ends.
    bool TakeSlot(const std::string& peer);
    void GiveSlot(const std::string& peer);
    void Accept(tcp::acceptor& acceptor, bool metricsOnly);
    void Admit(tcp::socket socket, int context, bool metricsOnly);
    std::optional<std::string> Listen(
        std::optional<tcp::acceptor>& acceptor, const std::string& host, int port);

    const ServerConfig& config;
    AccountService& service;
    Metrics& metrics;
    std::string host {};
    int port { 0 };
    int metricsPort { 0 };
    // Atomic because Stop may be called from another thread than those that read it in the accept
    // handlers and in Write.
    std::atomic<bool> stopped { false };
    std::atomic<uint64_t> refused { 0 };

    // Declared before the I/O context: connections still give their slots back while the
    // context destroys them.
    std::mutex peersMutex;
    // Open connections by peer address. An entry stays only while its count is above zero, so the
    // map cannot grow with addresses that have left, and open is the sum of the counts.
    std::unordered_map<std::string, int> peers {};
    int open { 0 };

    std::unique_ptr<AccessLog> accessLog;
    // The browser build's files, when the server is to serve them.
    std::unique_ptr<StaticSite> site;
    // Empty means plain HTTP. It is filled by Bind before any connection exists, and connections
    // refer to it without copying.
    std::optional<asio::ssl::context> tls {};
    // One I/O context per serving thread, each running alone: a connection lives on one
    // thread from accept to close, so no lock is taken between its steps.
    std::vector<std::unique_ptr<asio::io_context>> contexts {};
    // Keeps each context's run() from returning while it has no work, such as a context that has
    // not been dealt a connection yet.
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> keepRunning {};
    std::atomic<unsigned> nextContext { 0 };
    std::optional<tcp::acceptor> acceptor {};
    std::optional<tcp::acceptor> metricsAcceptor {};
    // Destroyed first, so that no route still runs when the rest goes.
    asio::thread_pool storagePool;
    // Apart from the storage pool, so that slow password hashes cannot take the threads that
    // database routes need; its size also bounds how many hashing routes run at once.
    asio::thread_pool hashPool;
};

namespace {

// Chooses the stream type at compile time, so Connection is written once for both kinds. The TLS
// form dereferences server.tls, which Admit has checked before it picks that form.
template <bool Tls> struct StreamOf;
template <> struct StreamOf<false> {
    using type = beast::tcp_stream;
    static type Make(tcp::socket&& socket, ApiServer::Impl&) { return type(std::move(socket)); }
};
template <> struct StreamOf<true> {
    using type = beast::ssl_stream<beast::tcp_stream>;
    static type Make(tcp::socket&& socket, ApiServer::Impl& server)
    {
        return type(std::move(socket), *server.tls);
    }
};

// One client connection: handshake (TLS), then requests one after another, each read within its
// deadlines, answered, and the connection kept for the next while the client wants it.
template <bool Tls> class Connection : public std::enable_shared_from_this<Connection<Tls>> {
public:
    Connection(
        ApiServer::Impl& s, tcp::socket&& socket, std::string peerAddress, int ioSlot, bool onlyMetrics)
        : server(s)
        , stream(StreamOf<Tls>::Make(std::move(socket), s))
        , socketPeer(std::move(peerAddress))
        , slot(ioSlot)
        , metricsOnly(onlyMetrics)
    {
    }
    // Admit took the place under this same address, so socketPeer must never be replaced by a
    // forwarded one, or the wrong count would go down.
    ~Connection() { server.GiveSlot(socketPeer); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Must be called on an object already held by a shared_ptr, since the handlers take
    // shared_from_this(); that is why this work is not done in the constructor.
    void Start()
    {
        if constexpr (Tls) {
            Lowest().expires_after(std::chrono::seconds(server.config.headerTimeoutSeconds));
            stream.async_handshake(
                asio::ssl::stream_base::server, [self = this->shared_from_this()](beast::error_code ec) {
                    // On a failed handshake nothing is started, so the last reference goes with
                    // this handler and the socket closes.
                    if (!ec)
                        self->ReadHeader();
                });
        } else {
            ReadHeader();
        }
    }

private:
    beast::tcp_stream& Lowest() { return beast::get_lowest_layer(stream); }

    void ReadHeader()
    {
        // A parser reads a single message, so each request needs a new one. The buffer is kept,
        // because it may already hold the first bytes of the next request.
        parser.emplace();
        parser->header_limit(kHeaderLimit);
        parser->body_limit(server.config.bodyLimitBytes);
        // The first request has the header deadline from the accept on (under TLS the one set
        // before the handshake goes on, so handshake and header share it); a later one must
        // arrive whole within the keep-alive time.
        if (served > 0)
            Lowest().expires_after(std::chrono::seconds(server.config.keepAliveSeconds));
        else if (!Tls)
            Lowest().expires_after(std::chrono::seconds(server.config.headerTimeoutSeconds));
        http::async_read_header(stream, buffer, *parser,
            [self = this->shared_from_this()](beast::error_code ec, std::size_t) { self->OnHeader(ec); });
    }

    void OnHeader(beast::error_code ec)
    {
        if (ec)
            return Refuse(ec);
        // The clock starts once the header is in, so the idle time between kept-alive requests
        // does not count as time spent answering. Reading the body does count.
        started = Clock::now();
        // A request without a body is complete here, and no body read is needed.
        if (parser->is_done())
            return Dispatch();
        const auto& req = parser->get();
        if (beast::iequals(req[http::field::expect], "100-continue")) {
            // curl waits a second for this before it sends a larger body.
            continueAnswer = http::response<http::empty_body> { http::status::continue_, req.version() };
            // The header deadline may be almost used up, so this write gets its own. The answer is
            // a member because async_write needs it to stay alive until the handler runs.
            Lowest().expires_after(std::chrono::seconds(server.config.writeTimeoutSeconds));
            http::async_write(
                stream, continueAnswer, [self = this->shared_from_this()](beast::error_code e, std::size_t) {
                    if (!e)
                        self->ReadBody();
                });
            return;
        }
        ReadBody();
    }

    void ReadBody()
    {
        // Replaces the header's deadline with one for the whole body; it is not renewed as pieces
        // arrive, so a client that trickles bytes is still cut off.
        Lowest().expires_after(std::chrono::seconds(server.config.bodyTimeoutSeconds));
        http::async_read(
            stream, buffer, *parser, [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
                if (ec)
                    return self->Refuse(ec);
                self->Dispatch();
            });
    }

    // A request that could not be read whole: a clear answer when the client can still read
    // one, otherwise the connection just ends.
    void Refuse(const beast::error_code& ec)
    {
        // The two limits are tested before the quiet cases because the client is still there and
        // can learn why it was refused.
        if (ec == http::error::body_limit)
            return Fail(413);
        if (ec == http::error::header_limit)
            return Fail(431);
        // partial_message means that the client closed in the middle of a request, so nobody waits
        // for an answer.
        if (QuietEnd(ec) || ec == http::error::partial_message)
            return;
        Fail(400);
    }

    void Fail(int status)
    {
        // The parser may have stopped before or after the request line, so the path is whatever it
        // has so far, without the query and not decoded. The method is cleared, which logs it as
        // "-" and keeps the body even if the request was a HEAD.
        path = parser ? std::string(parser->get().target().substr(0, parser->get().target().find('?'))) : "";
        method.clear();
        // OnHeader may not have set the start for this request; without this, the time of an
        // earlier request would be measured.
        started = Clock::now();
        ApiResponse answer;
        answer.status = status;
        answer.body = ErrorBody(status);
        // After a broken read it is unknown where the next request would begin, so the connection
        // cannot be used again.
        keepAlive = false;
        // Only an oversized body leaves much unread data behind, so only a 413 is followed by a
        // drain.
        drainAfter = status == 413;
        Write(std::move(answer));
    }

    void Dispatch()
    {
        const auto& req = parser->get();
        keepAlive = req.keep_alive();
        version = req.version();
        ApiRequest request;
        request.method = std::string(req.method_string());
        const std::string_view target(req.target().data(), req.target().size());
        const auto q = target.find('?');
        // The target is split before it is decoded, so an encoded question mark stays part of the
        // path. Without a query, q is npos and substr(0, npos) takes the whole target.
        request.path = HttpForm::Decode(target.substr(0, q), false);
        if (q != std::string_view::npos)
            request.query = HttpForm::Parse(target.substr(q + 1));
        request.peer = socketPeer;
        // Used only when the configuration says that a proxy sets the header, because any client
        // could send one. The connection caps go on counting by the socket's address.
        if (server.config.trustForwardedFor) {
            const auto forwarded = req["X-Forwarded-For"];
            if (!forwarded.empty())
                if (std::string p = ForwardedPeer(std::string_view(forwarded.data(), forwarded.size()));
                    !p.empty())
                    request.peer = std::move(p);
        }
        // A client that names no type still sends the game's URL-encoded form.
        const auto type = req[http::field::content_type];
        // The first 33 characters are exactly the type's name, so a suffix such as ";
        // charset=utf-8" does not matter. With any other type the form stays empty.
        if (type.empty() || beast::iequals(type.substr(0, 33), "application/x-www-form-urlencoded"))
            request.form = HttpForm::Parse(req.body());
        // Copies for Write, which needs them for the metrics and the log after the request itself
        // has moved to a pool.
        path = request.path;
        method = request.method;
        peer = request.peer;

        // The metrics listener answers before any other routing, so neither the site nor an
        // account route can be reached through it.
        if (metricsOnly) {
            ApiResponse answer;
            if (request.method == "GET" && request.path == "/metrics") {
                answer.contentType = "text/plain; version=0.0.4";
                answer.body = server.metrics.Render();
            } else {
                answer.status = 404;
                answer.body = "{\"code\":404,\"msg\":\"not found\"}";
            }
            return Write(std::move(answer));
        }
        if (server.site && StaticSite::Serves(request.method, request.path)) {
            const auto encodings = req[http::field::accept_encoding];
            const auto tags = req[http::field::if_none_match];
            return Write(server.site->Answer({ request.method, request.path,
                std::string(encodings.data(), encodings.size()), std::string(tags.data(), tags.size()) }));
        }
        // Cheap routes and answers from memory are handled right here on the I/O thread. Every
        // other connection of this context waits meanwhile, so neither may block.
        const auto cost = AccountService::CostOf(request.method, request.path);
        if (cost == AccountService::RouteCost::Cheap)
            return Write(server.service.Handle(request));
        if (auto answer = server.service.AnswerFromMemory(request))
            return Write(std::move(*answer));
        auto& pool = cost == AccountService::RouteCost::Hashing ? server.hashPool : server.storagePool;
        // The connection waits without a deadline of its own while its route runs; the route's
        // own waits (database, hashing) are bounded.
        Lowest().expires_never();
        // Handle runs on a pool thread, and the answer is posted back so that the stream is
        // touched only on its own thread. No read or write is pending in between, and self keeps
        // the connection alive.
        asio::post(pool, [self = this->shared_from_this(), request = std::move(request)] {
            ApiResponse answer = self->server.service.Handle(request);
            asio::post(self->stream.get_executor(),
                [self, answer = std::move(answer)]() mutable { self->Write(std::move(answer)); });
        });
    }

    void Write(ApiResponse answer)
    {
        // The response is a member, since it must outlive the asynchronous write; it is emptied
        // first so that no header of an earlier answer remains.
        response = {};
        response.version(version);
        response.result(static_cast<unsigned>(answer.status));
        response.set(http::field::content_type, answer.contentType);
        for (const auto& [k, v] : answer.headers)
            response.set(k, v);
        // Tells browsers to use HTTPS alone for a year: 365 x 24 x 3600 = 31536000 seconds. Over
        // plain HTTP the header would have no effect, so it is left out.
        if constexpr (Tls)
            response.set(http::field::strict_transport_security, "max-age=31536000");
        response.body() = std::move(answer.body);
        // Once the server is stopping, the client is told to close even if it asked to keep the
        // connection.
        response.keep_alive(keepAlive && !server.stopped);
        // Sets Content-Length from the body, so it has to run after the body is filled and before
        // a HEAD answer empties it.
        response.prepare_payload();
        // A HEAD answer says how long the body is without sending it.
        if (method == "HEAD")
            response.body().clear();
        const std::chrono::duration<double> took = Clock::now() - started;
        // The route's fixed name, not the raw path, labels the metric, so made-up paths cannot
        // create endless series.
        const std::string route = AccountService::RouteName(path);
        server.metrics.ObserveRequest(route, answer.status, took.count());
        // slot is the index of this connection's context and so of its thread; the log was built
        // with one slot per I/O thread.
        server.accessLog->Write(slot,
            fmt::format("ApiServer: {} {} {} {}", peer.empty() ? socketPeer : peer,
                method.empty() ? "-" : method, path, answer.status));
        Lowest().expires_after(std::chrono::seconds(server.config.writeTimeoutSeconds));
        http::async_write(stream, response,
            [self = this->shared_from_this()](beast::error_code ec, std::size_t) { self->OnWritten(ec); });
    }

    void OnWritten(beast::error_code ec)
    {
        if (ec)
            return;
        // Comes before the keep-alive test, because a 413 is not kept alive either and would
        // otherwise go straight to Shutdown.
        if (drainAfter)
            return Drain();
        if (!response.keep_alive())
            return Shutdown();
        // A count above zero makes ReadHeader use the keep-alive time instead of the header
        // deadline.
        ++served;
        ReadHeader();
    }

    void Drain()
    {
        // Closing the sending side shows a plain HTTP client that the answer is complete while its
        // data is still being read. Under TLS this would cut the stream without its closing
        // message, so it is left out.
        if constexpr (!Tls) {
            beast::error_code ignored;
            Lowest().socket().shutdown(tcp::socket::shutdown_send, ignored);
        }
        // Set once for the whole drain and not renewed in ReadAway, so steady sending cannot
        // prolong it.
        Lowest().expires_after(kDrainTime);
        ReadAway();
    }

    void ReadAway()
    {
        stream.async_read_some(
            asio::buffer(discard), [self = this->shared_from_this()](beast::error_code ec, std::size_t n) {
                self->drained += n;
                // Stops at an error, at the deadline, or after twice the body limit plus the
                // header limit: with a body limit of 1048576 bytes that is 2 x 1048576 + 16384 =
                // 2113536. With no further read queued, the connection is destroyed.
                if (!ec && self->drained < 2 * self->server.config.bodyLimitBytes + kHeaderLimit)
                    self->ReadAway();
            });
    }

    void Shutdown()
    {
        if constexpr (Tls) {
            Lowest().expires_after(kTlsShutdownTime);
            // The handler does nothing, but its self keeps the stream alive until the exchange
            // ends or times out.
            stream.async_shutdown([self = this->shared_from_this()](beast::error_code) {});
        } else {
            beast::error_code ignored;
            Lowest().socket().shutdown(tcp::socket::shutdown_send, ignored);
        }
    }

    ApiServer::Impl& server;
    typename StreamOf<Tls>::type stream;
    std::string socketPeer;
    int slot { 0 };
    bool metricsOnly { false };
    beast::flat_buffer buffer {};
    std::optional<http::request_parser<http::string_body>> parser {};
    http::response<http::string_body> response {};
    http::response<http::empty_body> continueAnswer {};
    std::array<char, 16 * 1024> discard {};
    std::size_t drained { 0 };
    unsigned version { 11 };
    bool keepAlive { false };
    bool drainAfter { false };
    int served { 0 };
    Clock::time_point started {};
    std::string path {};
    std::string method {};
    std::string peer {};
};

int IoThreads(const ServerConfig& config)
{
    if (config.ioThreads > 0)
        return config.ioThreads;
    // hardware_concurrency() may return 0 when the number is unknown; at least one context is
    // needed, because accepting runs on contexts[0].
    return std::max(1u, std::thread::hardware_concurrency());
}

} // namespace

ApiServer::Impl::Impl(const ServerConfig& c, AccountService& s, Metrics& m)
    : config(c)
    , service(s)
    , metrics(m)
    , storagePool(static_cast<std::size_t>(std::max(1, c.threads)))
    , hashPool(static_cast<std::size_t>(std::max(1, c.argonMaxParallel)))
{
    const int threads = IoThreads(c);
    accessLog = std::make_unique<AccessLog>(spdlog::default_logger(), threads);
    if (!c.webDir.empty())
        site = std::make_unique<StaticSite>(c.webDir);
    for (int i = 0; i < threads; ++i) {
        // The hint 1 tells Asio that a single thread runs this context, which holds as Run gives
        // each one its own thread.
        contexts.push_back(std::make_unique<asio::io_context>(1));
        keepRunning.push_back(asio::make_work_guard(*contexts.back()));
    }
}

ApiServer::Impl::~Impl()
{
    // Order matters here. The contexts stop first so that no new route is queued, then the joins
    // wait for the routes already running or queued. Their answers are posted to stopped contexts
    // and are dropped unrun when those are destroyed.
    stopped = true;
    for (auto& context : contexts)
        context->stop();
    storagePool.join();
    hashPool.join();
    // Connections go with their contexts, before the slots they give back and the log.
    acceptor.reset();
    // The acceptors and work guards refer to the contexts and must go before them. Clearing the
    // contexts destroys the pending handlers, and with them the connections, which still call
    // GiveSlot.
    metricsAcceptor.reset();
    keepRunning.clear();
    contexts.clear();
}

bool ApiServer::Impl::TakeSlot(const std::string& peer)
{
    std::lock_guard lock(peersMutex);
    // operator[] creates a zero entry for a new peer. A refusal removes it again, so refused
    // addresses leave nothing in the map.
    auto& mine = peers[peer];
    if (open >= config.maxConnections || mine >= config.maxConnectionsPerPeer) {
        if (mine == 0)
            peers.erase(peer);
        return false;
    }
    ++mine;
    ++open;
    return true;
}

void ApiServer::Impl::GiveSlot(const std::string& peer)
{
    std::lock_guard lock(peersMutex);
    --open;
    const auto it = peers.find(peer);
    if (it != peers.end() && --it->second <= 0)
        peers.erase(it);
}

void ApiServer::Impl::Admit(tcp::socket socket, int context, bool metricsOnly)
{
    beast::error_code ec;
    // Fails when the client has already gone; no slot has been taken yet, so simply returning is
    // enough.
    const auto remote = socket.remote_endpoint(ec);
    if (ec)
        return;
    std::string peer = remote.address().to_string();
    if (!TakeSlot(peer)) {
        metrics.Count(Metrics::Event::ConnectionRefused);
        // One line for the first refusal and then one per thousand, so a flood cannot fill the log.
        if (refused.fetch_add(1) % 1000 == 0)
            spdlog::warn(
                "ApiServer: refusing connections from {}: {} open in all, at most {} per peer and {} in all",
                peer, open, config.maxConnectionsPerPeer, config.maxConnections);
        return;
    }
    // Sends small answers at once instead of holding them back to be merged. A failure is ignored,
    // as it would cost only speed.
    socket.set_option(tcp::no_delay(true), ec);
    // Started on its own context's thread, where all of its steps run.
    asio::post(*contexts[static_cast<std::size_t>(context)],
        [this, socket = std::move(socket), peer = std::move(peer), context, metricsOnly]() mutable {
            // The metrics listener speaks plain HTTP even when the server has a certificate; Bind
            // lets it listen on a loopback address only.
            if (tls && !metricsOnly)
                std::make_shared<Connection<true>>(*this, std::move(socket), std::move(peer), context, false)
                    ->Start();
            else
                std::make_shared<Connection<false>>(
                    *this, std::move(socket), std::move(peer), context, metricsOnly)
                    ->Start();
        });
}

void ApiServer::Impl::Accept(tcp::acceptor& a, bool metricsOnly)
{
    // Connections are dealt to the contexts in turn.
    const int context = static_cast<int>(nextContext.fetch_add(1) % contexts.size());
    // The new socket belongs to the chosen context, but this handler runs on the acceptor's own,
    // contexts[0]. One accept is outstanding per listener, and each handler starts the next.
    a.async_accept(*contexts[static_cast<std::size_t>(context)],
        [this, &a, context, metricsOnly](beast::error_code ec, tcp::socket socket) {
            if (stopped || ec == asio::error::operation_aborted)
                return;
            if (ec) {
                // Out of descriptors, most likely: wait a moment instead of spinning on the error.
                spdlog::warn("ApiServer: accepting failed: {}", ec.message());
                auto timer
                    = std::make_shared<asio::steady_timer>(*contexts[0], std::chrono::milliseconds(50));
                // The handler captures the timer's own pointer; without it the timer would be
                // destroyed on return and the wait cancelled.
                timer->async_wait(
                    [this, &a, metricsOnly, timer](beast::error_code) { Accept(a, metricsOnly); });
                return;
            }
            Admit(std::move(socket), context, metricsOnly);
            Accept(a, metricsOnly);
        });
}

std::optional<std::string> ApiServer::Impl::Listen(
    std::optional<tcp::acceptor>& a, const std::string& bindHost, int bindPort)
{
    beast::error_code ec;
    // make_address reads numeric addresses and does no name lookup, so "localhost" is translated
    // by hand and other names are refused.
    const auto address = asio::ip::make_address(bindHost == "localhost" ? "127.0.0.1" : bindHost, ec);
    if (ec)
        return "ApiServer: '" + bindHost + "' is not an IP address";
    const tcp::endpoint endpoint(address, static_cast<unsigned short>(bindPort));
    a.emplace(*contexts[0]);
    // Each step runs only if those before it succeeded, so ec keeps the first error for the
    // message. On failure the acceptor is emptied, which Run takes as not bound.
    a->open(endpoint.protocol(), ec);
    if (!ec)
        a->set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec)
        a->bind(endpoint, ec);
    if (!ec)
        a->listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        a.reset();
        return "ApiServer: cannot listen on " + bindHost + ":" + std::to_string(bindPort) + ": "
            + ec.message();
    }
    return std::nullopt;
}

ApiServer::ApiServer(const ServerConfig& c, AccountService& s, Metrics& m)
    : impl(std::make_unique<Impl>(c, s, m))
{
}

ApiServer::~ApiServer() = default;

// Returns an error text, or nothing on success. The certificate is loaded before the port is
// opened, so a bad key file never leaves a listener behind.
std::optional<std::string> ApiServer::Bind(const std::string& listen)
{
    const ServerConfig& config = impl->config;
    int wanted = 0;
    if (!ServerConfig::SplitAddress(listen, impl->host, wanted))
        return "ApiServer: '" + listen + "' is not HOST:PORT";
    const bool useTls = !config.certFile.empty();
    // Plain HTTP is accepted on a loopback host, or elsewhere when the configuration allows it
    // explicitly.
    if (!useTls && !ServerConfig::IsLoopback(impl->host) && !config.allowPlainHttp)
        return "ApiServer: refusing plain HTTP on " + impl->host
            + "; give --cert and --key, or --allow-plain-http behind a TLS proxy";
    if (useTls) {
        impl->tls.emplace(asio::ssl::context::tls_server);
        beast::error_code ec;
        impl->tls->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2
                | asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 | asio::ssl::context::no_tlsv1_1
                | asio::ssl::context::single_dh_use,
            ec);
        SSL_CTX_set_min_proto_version(impl->tls->native_handle(), TLS1_2_VERSION);
        if (!ec)
            impl->tls->use_certificate_chain_file(config.certFile, ec);
        if (!ec)
            impl->tls->use_private_key_file(config.keyFile, asio::ssl::context::pem, ec);
        if (ec) {
            impl->tls.reset();
            return "ApiServer: cannot load the certificate " + config.certFile + " or key " + config.keyFile;
        }
    }
    if (auto error = impl->Listen(impl->acceptor, impl->host, wanted))
        return error;
    // Read back from the socket, because port 0 lets the system choose one; Port and BoundAddress
    // then report the real number.
    impl->port = impl->acceptor->local_endpoint().port();
    if (!config.metricsListen.empty()) {
        std::string metricsHost;
        int metricsWanted = 0;
        if (!ServerConfig::SplitAddress(config.metricsListen, metricsHost, metricsWanted)
            || !ServerConfig::IsLoopback(metricsHost))
            return "ApiServer: the metrics listener '" + config.metricsListen
                + "' is not a loopback HOST:PORT";
        if (auto error = impl->Listen(impl->metricsAcceptor, metricsHost, metricsWanted))
            return error;
        impl->metricsPort = impl->metricsAcceptor->local_endpoint().port();
    }
    return std::nullopt;
}

std::string ApiServer::BoundAddress() const
{
    // A host with a colon is an IPv6 address; the brackets keep its colons apart from the one
    // before the port.
    if (impl->host.find(':') != std::string::npos)
        return "[" + impl->host + "]:" + std::to_string(impl->port);
    return impl->host + ":" + std::to_string(impl->port);
}

int ApiServer::Port() const
{
    return impl->port;
}

int ApiServer::MetricsPort() const
{
    return impl->metricsPort;
}

// Blocks the calling thread, which serves contexts[0] and so also the accepting. Returns false
// when Bind has not opened a listener, and true after a Stop, even one that came first.
bool ApiServer::Run()
{
    if (!impl->acceptor)
        return false;
    if (impl->stopped)
        return true;
    impl->Accept(*impl->acceptor, false);
    if (impl->metricsAcceptor)
        impl->Accept(*impl->metricsAcceptor, true);
    std::vector<std::thread> others;
    // Starts at 1 because the caller's thread runs context 0; with a single context no thread is
    // created.
    for (std::size_t i = 1; i < impl->contexts.size(); ++i)
        others.emplace_back([this, i] { impl->contexts[i]->run(); });
    impl->contexts[0]->run();
    for (auto& t : others)
        t.join();
    return true;
}

void ApiServer::Stop()
{
    // The flag is set before the contexts stop, so a handler still running sees it and starts no
    // new accept. A context stopped before its run() returns from it at once, so a Stop during
    // start-up is not lost.
    impl->stopped = true;
    for (auto& context : impl->contexts)
        context->stop();
}
