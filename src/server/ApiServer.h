#pragma once

#include "AccountService.h"
#include "ServerConfig.h"

#include <memory>
#include <optional>
#include <string>

// The HTTP side of the server, event-driven on Boost.Beast: a fixed set of threads serves every
// connection, each request has a deadline for its header and one for its body, connections are
// capped in all and per peer, and TLS runs through the same connections when a certificate is
// set (plain HTTP only on loopback unless allowed). Routes that wait on the database or on
// password hashing run on thread pools of their own, so a slow one never holds up a connection
// that only wants /healthcheck. The access log names the path only (query strings carry tokens
// and tickets) and is written by a thread of its own.
class ApiServer {
public:
    ApiServer(const ServerConfig& config, AccountService& service, Metrics& metrics);
    ~ApiServer();
    ApiServer(const ApiServer&) = delete;
    ApiServer& operator=(const ApiServer&) = delete;

    // Binds "HOST:PORT" (port 0 picks a free one), and the metrics listener when one is set.
    // An error text when it cannot.
    std::optional<std::string> Bind(const std::string& listen);
    // "HOST:PORT" of the bound socket, as a client would write it.
    std::string BoundAddress() const;
    int Port() const;
    // The port of the metrics listener; 0 when there is none.
    int MetricsPort() const;
    // Serves until Stop; false when the server could not run.
    bool Run();
    // Ends Run at once, from any thread, even before Run has started; open connections are
    // closed without waiting for their keep-alive.
    void Stop();

    // The Beast side, kept out of this header.
    struct Impl;

private:
    std::unique_ptr<Impl> impl;
};
