#include "ApiServer.h"

#include <httplib.h>
#include <openssl/ssl.h>
#include <spdlog/spdlog.h>
#include <sys/socket.h>

#include <chrono>

namespace {

// cpp-httplib listens with a backlog of 5, which drops connections under a burst of clients;
// the socket is reachable to a subclass, so widen it once bound.
template <typename Base> class WideBacklog : public Base {
public:
    using Base::Base;
    void Widen() { ::listen(this->svr_sock_, SOMAXCONN); }
};

thread_local bool servedByRoutes = false;

std::string PeerOf(const httplib::Request& req, bool trustForwarded)
{
    if (trustForwarded && req.has_header("X-Forwarded-For")) {
        std::string chain = req.get_header_value("X-Forwarded-For");
        const auto comma = chain.rfind(',');
        std::string last = comma == std::string::npos ? chain : chain.substr(comma + 1);
        const auto first = last.find_first_not_of(' ');
        if (first != std::string::npos)
            return last.substr(first, last.find_last_not_of(' ') - first + 1);
    }
    return req.remote_addr;
}

FormFields ParseFields(const std::string& text)
{
    httplib::Params params;
    if (!text.empty())
        httplib::detail::parse_query_text(text, params);
    return FormFields(params.begin(), params.end());
}

} // namespace

ApiServer::ApiServer(const ServerConfig& c, AccountService& s, Metrics& m)
    : config(c)
    , service(s)
    , metrics(m)
{
}

ApiServer::~ApiServer() = default;

std::optional<std::string> ApiServer::Bind(const std::string& listen)
{
    int wanted = 0;
    if (!ServerConfig::SplitAddress(listen, host, wanted))
        return "ApiServer: '" + listen + "' is not HOST:PORT";
    const bool tls = !config.certFile.empty();
    if (!tls && !ServerConfig::IsLoopback(host) && !config.allowPlainHttp)
        return "ApiServer: refusing plain HTTP on " + host
            + "; give --cert and --key, or --allow-plain-http behind a TLS proxy";
    if (tls) {
        auto ssl = std::make_unique<WideBacklog<httplib::SSLServer>>(
            config.certFile.c_str(), config.keyFile.c_str());
        if (!ssl->is_valid())
            return "ApiServer: cannot load the certificate " + config.certFile + " or key " + config.keyFile;
        SSL_CTX_set_min_proto_version(ssl->ssl_context(), TLS1_2_VERSION);
        server = std::move(ssl);
        server->set_default_headers({ { "Strict-Transport-Security", "max-age=31536000" } });
    } else {
        server = std::make_unique<WideBacklog<httplib::Server>>();
    }
    const int threads = config.threads;
    server->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
    server->set_payload_max_length(config.bodyLimitBytes);
    server->set_read_timeout(config.readTimeoutSeconds, 0);
    server->set_write_timeout(config.writeTimeoutSeconds, 0);
    server->set_keep_alive_timeout(config.keepAliveSeconds);
    server->set_keep_alive_max_count(100);
    // Answers are small single writes; waiting for an ACK before sending costs 40 ms each.
    server->set_tcp_nodelay(true);
    if (host.find(':') != std::string::npos)
        server->set_address_family(AF_INET6);
    Route(*server);

    port = wanted == 0 ? server->bind_to_any_port(host) : (server->bind_to_port(host, wanted) ? wanted : -1);
    if (port <= 0)
        return "ApiServer: cannot listen on " + listen;
    if (tls)
        static_cast<WideBacklog<httplib::SSLServer>*>(server.get())->Widen();
    else
        static_cast<WideBacklog<httplib::Server>*>(server.get())->Widen();
    return std::nullopt;
}

std::string ApiServer::BoundAddress() const
{
    if (host.find(':') != std::string::npos)
        return "[" + host + "]:" + std::to_string(port);
    return host + ":" + std::to_string(port);
}

void ApiServer::Route(httplib::Server& s)
{
    // Form bodies are read through a content reader: the library's own form parsing stops at
    // 8 KiB, far below a cloud copy, and the body limit still holds through the reader.
    const auto serve = [this](const httplib::Request& req, httplib::Response& res, const std::string& body) {
        const auto start = std::chrono::steady_clock::now();
        servedByRoutes = true;
        ApiRequest request;
        request.method = req.method;
        request.path = req.path;
        request.peer = PeerOf(req, config.trustForwardedFor);
        const auto q = req.target.find('?');
        if (q != std::string::npos)
            request.query = ParseFields(req.target.substr(q + 1));
        // A client that names no type still sends the game's URL-encoded form.
        const std::string type = req.get_header_value("Content-Type");
        if (type.empty() || type.rfind("application/x-www-form-urlencoded", 0) == 0)
            request.form = ParseFields(body);
        ApiResponse answer = service.Handle(request);
        res.status = answer.status;
        for (const auto& [k, v] : answer.headers)
            res.set_header(k, v);
        res.set_content(answer.body, answer.contentType);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        metrics.ObserveRequest(AccountService::RouteName(req.path), answer.status, took.count());
    };
    const auto withoutBody
        = [serve](const httplib::Request& req, httplib::Response& res) { serve(req, res, {}); };
    const auto withBody = [this, serve](const httplib::Request& req, httplib::Response& res,
                              const httplib::ContentReader& reader) {
        std::string body;
        const std::size_t limit = config.bodyLimitBytes;
        const bool complete = reader([&body, limit](const char* data, std::size_t length) {
            body.append(data, length);
            return body.size() <= limit;
        });
        if (!complete) {
            // Half a form must never be served: its missing fields would read as other errors.
            const int status
                = body.size() > limit || req.get_header_value<uint64_t>("Content-Length") > limit ? 413 : 400;
            res.status = status;
            res.set_content("{\"code\":" + std::to_string(status) + ",\"msg\":\""
                    + (status == 413 ? "the request is too large" : "bad request") + "\"}",
                "application/json");
            servedByRoutes = true;
            metrics.ObserveRequest(AccountService::RouteName(req.path), status, 0.0);
            return;
        }
        serve(req, res, body);
    };
    s.Get(".*", withoutBody);
    s.Post(".*", withBody);
    s.Put(".*", withBody);
    s.Patch(".*", withBody);
    s.Delete(".*", withoutBody);
    // Requests that the library refused itself (too large, malformed) still get an answer the
    // game can parse.
    s.set_error_handler([this](const httplib::Request& req, httplib::Response& res) {
        if (servedByRoutes) {
            servedByRoutes = false;
            return;
        }
        const std::string msg = res.status == 413 ? "the request is too large" : "bad request";
        res.set_content(
            "{\"code\":" + std::to_string(res.status) + ",\"msg\":\"" + msg + "\"}", "application/json");
        metrics.ObserveRequest(AccountService::RouteName(req.path), res.status, 0.0);
    });
    s.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
        servedByRoutes = false;
        spdlog::info("ApiServer: {} {} {} {}", PeerOf(req, config.trustForwardedFor), req.method, req.path,
            res.status);
    });
}

bool ApiServer::Run()
{
    if (!server)
        return false;
    return server->listen_after_bind();
}

void ApiServer::Stop()
{
    if (server)
        server->stop();
}
