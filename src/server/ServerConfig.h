#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Every setting of the account server. The defaults are the ones a studio runs for real
// players; tests and local play override them from a TOML file or the command line.
struct ServerConfig {
    std::string listen { "127.0.0.1:8080" };
    std::string db { "sqlite:runedeep-server.db" };
    // Folder with goods.json and server/ (pages). Empty: looked up next to the executable.
    std::string dataDir {};
    // Folder of the browser build (build/web): served on the same origin as the API. Empty
    // serves no site.
    std::string webDir {};
    std::string certFile {};
    std::string keyFile {};
    // Plain HTTP is refused on anything but a loopback address unless this is set.
    bool allowPlainHttp { false };

    // Threads that read and write connections, each serving many; 0 is one per core.
    int ioThreads { 0 };
    // Threads that run the routes that wait on the database; sign-ins and registrations have
    // argon2.max_parallel threads of their own, so that hashing never holds up the others.
    int threads { 16 };
    std::size_t bodyLimitBytes { 1536 * 1024 };
    // Deadlines of one request: its whole header (from the first byte awaited, or the TLS
    // handshake), then its whole body; a client that trickles bytes is cut off at them.
    int headerTimeoutSeconds { 10 };
    int bodyTimeoutSeconds { 10 };
    int writeTimeoutSeconds { 10 };
    // How long a connection may wait idle for its next request.
    int keepAliveSeconds { 5 };
    // Open connections in all and from one address; more are closed as soon as accepted.
    // Behind a load balancer every connection comes from it: raise the peer cap there.
    int maxConnections { 10000 };
    int maxConnectionsPerPeer { 128 };
    int dbPoolSize { 8 };
    // Behind a load balancer the peer address comes from X-Forwarded-For (its last entry).
    bool trustForwardedFor { false };
    // /metrics shows revenue and sign-in failures: off on the public listener unless this is
    // set, and served on metricsListen (a loopback HOST:PORT) when that is given.
    bool metricsEnabled { false };
    std::string metricsListen {};

    // argon2id cost; libsodium's "moderate" time cost with 64 MiB of memory.
    unsigned long long argonOpsLimit { 3 };
    std::size_t argonMemLimitKiB { 64 * 1024 };
    int argonMaxParallel { 4 };

    int64_t tokenIdleSeconds { 30LL * 24 * 3600 };
    int64_t tokenAbsoluteSeconds { 90LL * 24 * 3600 };

    int maxFailuresPerAddress { 5 };
    int maxFailuresPerPeer { 10 };
    int64_t failureWindowSeconds { 600 };
    int64_t lockoutSeconds { 600 };

    // Registrations within the window, from one peer and in all (every instance together);
    // each costs a full argon2id hash.
    int maxRegistrationsPerPeer { 10 };
    int maxRegistrationsInAll { 600 };
    int64_t registrationWindowSeconds { 600 };

    // How old a remembered session may be before it is read again (so a sign-out on another
    // instance holds here within this), and how long an account found without pending
    // credits is answered without asking the database.
    int64_t sessionCacheMs { 2000 };
    int64_t noCreditCacheMs { 1000 };

    std::size_t maxConfigBytes { 256 * 1024 };
    int keepCopies { 5 };

    int64_t ticketSeconds { 600 };
    // The sandbox provider confirms payments without money. Unset, it is on only for plain
    // HTTP on loopback (local play and tests), so a public server never hands out free goods.
    std::optional<bool> sandboxPayments {};
    std::string sqliteSynchronous { "FULL" };

    // Reads a TOML file over the defaults. Returns an error text naming the file and key when
    // the file cannot be read, does not parse, or holds an unknown key or a bad value.
    std::optional<std::string> LoadFile(const std::string& path);
    // A value that no sane deployment has (zero threads, a negative window) as an error text.
    std::optional<std::string> Validate() const;
    bool SandboxEnabled() const;
    // Splits "HOST:PORT" or "[V6]:PORT"; false for anything else.
    static bool SplitAddress(const std::string& listen, std::string& host, int& port);
    static bool IsLoopback(const std::string& host);
    // The folder that holds goods.json, resolved from dataDir or the executable's place.
    std::string ResolveDataDir(const std::string& executablePath) const;
};
