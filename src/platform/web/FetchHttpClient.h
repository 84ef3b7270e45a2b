#pragma once

#include "platform/HttpClient.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

// The HTTP layer of the browser build, on the browser's Fetch API. Send starts the request;
// Poll, called once per frame by the world, completes the finished ones, so every callback runs
// on the main thread inside a frame, as with the desktop client.
//
// The same rules as the desktop client: only HTTPS, or the page's own origin (where the account
// server serves the game); redirects are not followed; answers over MaxBodyBytes end in an error;
// only the address without its query is logged. The browser checks TLS itself. The browser
// has no separate connect timeout to set, so a request's whole `timeout` applies.
class FetchHttpClient final : public HttpClient {
public:
    static constexpr size_t MaxBodyBytes = 8 * 1024 * 1024;

    FetchHttpClient();
    ~FetchHttpClient() override;
    FetchHttpClient(const FetchHttpClient&) = delete;
    FetchHttpClient& operator=(const FetchHttpClient&) = delete;

    std::shared_ptr<WebRequest> Send(HttpRequest request, Callback onDone = {}) override;
    void Poll() override;
    size_t InFlight() const override { return requests.size(); }

    // The page's origin ("https://game.example"), which plain-HTTP requests must match.
    const std::string& PageOrigin() const { return origin; }

private:
    struct Pending {
        int id { 0 };
        std::shared_ptr<WebRequest> request;
        Callback callback;
        // A request refused before it left finishes at the next Poll, like every other.
        std::string refused;
    };
    void Finish(Pending& pending);

    std::string origin;
    std::vector<Pending> requests;
};
