#pragma once

#include "platform/HttpClient.h"

#include <cstddef>
#include <map>
#include <memory>
#include <string>

// The HTTP layer on libcurl's multi interface. Send only queues the transfer; Poll, called once
// per frame by the world, moves every transfer forward without blocking and completes the
// finished ones, so every callback runs on the main thread.
//
// TLS peers are always verified (certificate chain and host name). A CA file from the settings
// is trusted in addition to the system's authorities, for a studio's own certificate. Redirects
// are not followed: the account server never sends one to the game, and following one could
// carry a form with a password elsewhere.
class CurlHttpClient final : public HttpClient {
public:
    // Answers larger than this end the request with an error instead of filling the memory.
    static constexpr size_t MaxBodyBytes = 8 * 1024 * 1024;

    // caFile: extra authorities to trust (PEM); empty reads Settings::Current().caFile.
    explicit CurlHttpClient(std::string caFile = {});
    ~CurlHttpClient() override;
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    std::shared_ptr<WebRequest> Send(HttpRequest request, Callback onDone = {}) override;
    void Poll() override;
    size_t InFlight() const override { return transfers.size(); }

private:
    struct Transfer;
    void Finish(void* easy, int result);

    void* multi { nullptr };
    std::string extraCaFile;
    std::map<void*, std::unique_ptr<Transfer>> transfers;
};
