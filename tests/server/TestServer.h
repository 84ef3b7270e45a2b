#pragma once

#include "AccountService.h"
#include "ApiServer.h"
#include "Metrics.h"
#include "ServerConfig.h"
#include "Storage.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct HttpAnswer {
    int status { 0 };
    std::string body {};
    std::string location {};
    std::string referrerPolicy {};
    nlohmann::json json {};
};

using Fields = std::vector<std::pair<std::string, std::string>>;

// The server's routes on a loopback port inside the test process, over a fresh database of the
// chosen backend ("sqlite", or "postgres" when RUNEDEEP_TEST_POSTGRES_URL names a server), with
// a clock the test moves by hand.
class TestServer {
public:
    explicit TestServer(const std::string& backend, ServerConfig config = CheapConfig());
    ~TestServer();

    // Settings that keep argon2id cheap, so that a suite of sign-ins takes seconds.
    static ServerConfig CheapConfig();
    static std::vector<std::string> Backends();
    static std::string DataDir();
    // A self-signed certificate for 127.0.0.1, written as PEM files.
    static void WriteSelfSignedCertificate(const std::string& certPath, const std::string& keyPath);

    // Stops the routes and starts them again on the same database with other settings.
    void Restart(ServerConfig config);

    HttpAnswer Post(const std::string& path, const Fields& fields, const std::string& forwardedFor = "");
    HttpAnswer Get(const std::string& target);

    // Registers an account and returns its id and token.
    std::pair<std::string, std::string> Register(
        const std::string& email, const std::string& passwd = "password1");

    Storage& Store() { return *storage; }
    const ServerConfig& Config() const { return config; }
    AccountService& Service() { return *service; }
    void Advance(int64_t seconds) { now += seconds * 1000; }
    int MetricsPort() const { return server->MetricsPort(); }

    std::atomic<int64_t> now { 1'800'000'000'000 };

private:
    void Start();
    void Stop();

    std::string backend;
    ServerConfig config;
    std::string tempDir {};
    std::unique_ptr<Storage> storage;
    Metrics metrics;
    std::unique_ptr<AccountService> service;
    std::unique_ptr<ApiServer> server;
    std::thread thread;
};
