#pragma once

#include "AccountService.h"
#include "ServerConfig.h"

#include <memory>
#include <optional>
#include <string>

namespace httplib {
class Server;
}

// The HTTP side of the server on cpp-httplib: TLS when a certificate is set, plain HTTP only on
// loopback unless allowed, a bounded worker pool, body limits and timeouts, and one access log
// line per request with the path only (query strings carry tokens and tickets).
class ApiServer {
public:
    ApiServer(const ServerConfig& config, AccountService& service, Metrics& metrics);
    ~ApiServer();
    ApiServer(const ApiServer&) = delete;
    ApiServer& operator=(const ApiServer&) = delete;

    // Binds "HOST:PORT" (port 0 picks a free one). An error text when it cannot.
    std::optional<std::string> Bind(const std::string& listen);
    // "HOST:PORT" of the bound socket, as a client would write it.
    std::string BoundAddress() const;
    int Port() const { return port; }
    // Serves until Stop; false when the server could not run.
    bool Run();
    void Stop();

private:
    void Route(httplib::Server& server);

    const ServerConfig& config;
    AccountService& service;
    Metrics& metrics;
    std::unique_ptr<httplib::Server> server;
    std::string host {};
    int port { 0 };
};
