#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct HttpRequest {
    std::string method { "GET" };
    std::string url;
    // URL-encoded form fields for a POST, in order.
    std::vector<std::pair<std::string, std::string>> form;
    // Seconds to connect and for the whole request; after either the request finishes with an
    // error.
    float connectTimeout { 10 };
    float timeout { 30 };
};

// A request in flight. isDone turns true from the client's Poll, on the main thread; the body
// is kept whatever the status, since error answers carry their reasons in it.
struct WebRequest {
    HttpRequest request;
    bool isDone { false };
    long status { 0 };
    std::string body;
    // Transport failure (no connection, timeout, TLS); empty when an answer arrived.
    std::string error;
    bool ok() const { return isDone && error.empty(); }
};

// The HTTP layer: requests start at once and complete in Poll, which the world calls once per
// frame, so every completion runs on the main thread.
class HttpClient {
public:
    using Callback = std::function<void(WebRequest&)>;
    virtual ~HttpClient() = default;
    virtual std::shared_ptr<WebRequest> Send(HttpRequest request, Callback onDone = {}) = 0;
    virtual void Poll() = 0;
    // Requests not finished yet.
    virtual size_t InFlight() const = 0;

    // "a=1&b=x%20y": percent-encodes keys and values.
    static std::string EncodeForm(const std::vector<std::pair<std::string, std::string>>& fields);
    static std::string Escape(const std::string& value);
};

// An in-memory client for tests: a handler answers each request, delivered at the next Poll
// (or held until Release when holding is on).
class MemoryHttpClient final : public HttpClient {
public:
    struct Answer {
        long status { 200 };
        std::string body;
        std::string error;
    };
    using Handler = std::function<Answer(const HttpRequest&)>;

    explicit MemoryHttpClient(Handler h = {})
        : handler(std::move(h))
    {
    }

    std::shared_ptr<WebRequest> Send(HttpRequest request, Callback onDone = {}) override;
    void Poll() override;
    size_t InFlight() const override { return pending.size(); }

    void SetHandler(Handler h) { handler = std::move(h); }
    // While held, answers wait in the queue until Release.
    bool hold { false };
    void Release() { hold = false; }

    std::vector<HttpRequest> sent;

private:
    struct Pending {
        std::shared_ptr<WebRequest> request;
        Callback callback;
    };
    Handler handler;
    std::vector<Pending> pending;
};
