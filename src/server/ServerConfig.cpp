/*
 * Fills the server's settings from a TOML file and answers questions derived from them. LoadFile
 * parses the file and hands it to Apply, which walks nested tables, builds a dotted key for each
 * value and finds in Settings the setter that checks and stores it. Errors travel back as text,
 * and an empty optional means success. Loading judges one value at a time; rules between settings
 * belong to Validate, a separate call for the finished configuration.
 */
#include "ServerConfig.h"

#include <toml++/toml.h>

#include <filesystem>
#include <functional>
#include <map>

namespace {

// One setting of the file: its dotted key and how to store a TOML value into the config.
// Returning false means the value has the wrong type or range.
using Setter = std::function<bool(ServerConfig&, const toml::node&)>;

// T is deduced from the member pointer, so one template serves the int, int64_t and size_t fields.
// The comparison with lowest comes before the cast, while a negative number still has its sign.
template <typename T> Setter Integer(T ServerConfig::*field, long long lowest)
{
    return [field, lowest](ServerConfig& c, const toml::node& n) {
        auto v = n.value<long long>();
        // toml++'s value() also converts, for example 3.0 to 3, so is_integer is asked as well to
        // keep floats and booleans out of whole-number settings.
        if (!v || !n.is_integer() || *v < lowest)
            return false;
        c.*field = static_cast<T>(*v);
        return true;
    };
}

Setter Text(std::string ServerConfig::*field)
{
    return [field](ServerConfig& c, const toml::node& n) {
        if (!n.is_string())
            return false;
        c.*field = *n.value<std::string>();
        return true;
    };
}

// Chosen over the plain bool version by the type of the member pointer. Storing into the optional
// makes an explicit false differ from a key left out, which SandboxEnabled relies on.
Setter Flag(std::optional<bool> ServerConfig::*field)
{
    return [field](ServerConfig& c, const toml::node& n) {
        if (!n.is_boolean())
            return false;
        c.*field = *n.value<bool>();
        return true;
    };
}

Setter Flag(bool ServerConfig::*field)
{
    return [field](ServerConfig& c, const toml::node& n) {
        if (!n.is_boolean())
            return false;
        c.*field = *n.value<bool>();
        return true;
    };
}

// Built once, on the first call. The second argument of Integer is the lowest value accepted. A
// new setting needs a row here, or Apply rejects its key as unknown.
const std::map<std::string, Setter>& Settings()
{
    static const std::map<std::string, Setter> settings {
        { "listen", Text(&ServerConfig::listen) },
        { "db", Text(&ServerConfig::db) },
        { "data_dir", Text(&ServerConfig::dataDir) },
        { "web_dir", Text(&ServerConfig::webDir) },
        { "cert", Text(&ServerConfig::certFile) },
        { "key", Text(&ServerConfig::keyFile) },
        { "allow_plain_http", Flag(&ServerConfig::allowPlainHttp) },
        { "io_threads", Integer(&ServerConfig::ioThreads, 0) },
        { "threads", Integer(&ServerConfig::threads, 1) },
        { "body_limit_bytes", Integer(&ServerConfig::bodyLimitBytes, 1024) },
        { "header_timeout_seconds", Integer(&ServerConfig::headerTimeoutSeconds, 1) },
        { "body_timeout_seconds", Integer(&ServerConfig::bodyTimeoutSeconds, 1) },
        // The one read deadline of earlier servers: a file that still names it sets both, so
        // an upgraded server starts with the operator's file as it is.
        { "read_timeout_seconds",
            [](ServerConfig& c, const toml::node& n) {
                return Integer(&ServerConfig::headerTimeoutSeconds, 1)(c, n)
                    && Integer(&ServerConfig::bodyTimeoutSeconds, 1)(c, n);
            } },
        { "write_timeout_seconds", Integer(&ServerConfig::writeTimeoutSeconds, 1) },
        { "keep_alive_seconds", Integer(&ServerConfig::keepAliveSeconds, 1) },
        { "max_connections", Integer(&ServerConfig::maxConnections, 1) },
        { "max_connections_per_peer", Integer(&ServerConfig::maxConnectionsPerPeer, 1) },
        { "db_pool_size", Integer(&ServerConfig::dbPoolSize, 1) },
        { "trust_forwarded_for", Flag(&ServerConfig::trustForwardedFor) },
        { "metrics", Flag(&ServerConfig::metricsEnabled) },
        { "metrics_listen", Text(&ServerConfig::metricsListen) },
        { "argon2.ops_limit", Integer(&ServerConfig::argonOpsLimit, 1) },
        { "argon2.mem_limit_kib", Integer(&ServerConfig::argonMemLimitKiB, 8) },
        { "argon2.max_parallel", Integer(&ServerConfig::argonMaxParallel, 1) },
        { "tokens.idle_seconds", Integer(&ServerConfig::tokenIdleSeconds, 1) },
        { "tokens.absolute_seconds", Integer(&ServerConfig::tokenAbsoluteSeconds, 1) },
        { "logins.max_failures_per_address", Integer(&ServerConfig::maxFailuresPerAddress, 1) },
        { "logins.max_failures_per_peer", Integer(&ServerConfig::maxFailuresPerPeer, 1) },
        { "logins.window_seconds", Integer(&ServerConfig::failureWindowSeconds, 1) },
        { "logins.lockout_seconds", Integer(&ServerConfig::lockoutSeconds, 1) },
        { "registrations.max_per_peer", Integer(&ServerConfig::maxRegistrationsPerPeer, 1) },
        { "registrations.max_in_all", Integer(&ServerConfig::maxRegistrationsInAll, 1) },
        { "registrations.window_seconds", Integer(&ServerConfig::registrationWindowSeconds, 1) },
        { "cache.session_ms", Integer(&ServerConfig::sessionCacheMs, 0) },
        { "cache.no_credit_ms", Integer(&ServerConfig::noCreditCacheMs, 0) },
        { "cloud.max_config_bytes", Integer(&ServerConfig::maxConfigBytes, 1) },
        { "cloud.keep_copies", Integer(&ServerConfig::keepCopies, 1) },
        { "payment.ticket_seconds", Integer(&ServerConfig::ticketSeconds, 1) },
        { "payment.sandbox", Flag(&ServerConfig::sandboxPayments) },
        { "sqlite.synchronous", Text(&ServerConfig::sqliteSynchronous) },
    };
    return settings;
}

// Tables are followed, not looked up themselves: ops_limit inside [argon2] is found as "argon2."
// plus "ops_limit". The walk stops at the first error, and values stored before it stay in config,
// so the caller passes a copy it can throw away.
std::optional<std::string> Apply(
    ServerConfig& config, const toml::table& table, const std::string& prefix, const std::string& path)
{
    for (const auto& [key, node] : table) {
        const std::string name = prefix + std::string(key.str());
        if (const auto* sub = node.as_table()) {
            if (auto error = Apply(config, *sub, name + ".", path))
                return error;
            continue;
        }
        const auto it = Settings().find(name);
        if (it == Settings().end())
            return "ServerConfig: unknown key '" + name + "' in " + path;
        if (!it->second(config, node))
            return "ServerConfig: bad value for '" + name + "' in " + path;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> ServerConfig::LoadFile(const std::string& path)
{
    toml::table table;
    try {
        table = toml::parse_file(path);
    } catch (const toml::parse_error& e) {
        // A missing or unreadable file reaches here too; toml++ says which.
        return "ServerConfig: cannot read " + path + ": " + std::string(e.description());
    }
    // The copy starts from the current values, so keys missing from the file keep theirs, and a
    // file that fails half-way leaves this object as it was.
    ServerConfig candidate = *this;
    if (auto error = Apply(candidate, table, "", path))
        return error;
    *this = candidate;
    return std::nullopt;
}

std::optional<std::string> ServerConfig::Validate() const
{
    if (tokenAbsoluteSeconds < tokenIdleSeconds)
        return std::string("ServerConfig: tokens.absolute_seconds is shorter than tokens.idle_seconds");
    if (certFile.empty() != keyFile.empty())
        return std::string("ServerConfig: cert and key must be given together");
    if (!metricsListen.empty()) {
        std::string host;
        int port = 0;
        if (!SplitAddress(metricsListen, host, port) || !IsLoopback(host))
            return "ServerConfig: metrics_listen '" + metricsListen + "' is not a loopback HOST:PORT";
    }
    static const char* modes[] = { "OFF", "NORMAL", "FULL", "EXTRA" };
    bool known = false;
    for (const char* m : modes)
        known = known || sqliteSynchronous == m;
    if (!known)
        return "ServerConfig: sqlite.synchronous '" + sqliteSynchronous
            + "' is not one of OFF, NORMAL, FULL, EXTRA";
    return std::nullopt;
}

std::string ServerConfig::ResolveDataDir(const std::string& executablePath) const
{
    namespace fs = std::filesystem;
    if (!dataDir.empty())
        return dataDir;
    std::error_code ec;
    // An installed tree keeps data beside bin/; a build tree has bin/ one or two levels below
    // the source root (build/bin, build/asan/bin).
    fs::path exe = fs::weakly_canonical(fs::path(executablePath), ec).parent_path();
    // For /src/build/bin/server this tries /src/build/bin, then /src/build, then /src, and the
    // nearest folder with data/goods.json wins.
    for (fs::path p = exe; !p.empty(); p = p.parent_path()) {
        if (fs::exists(p / "data" / "goods.json", ec))
            return (p / "data").string();
        // The parent of a root is the root itself, so without this stop the loop would not end.
        if (p == p.root_path())
            break;
    }
    return "data";
}

bool ServerConfig::SandboxEnabled() const
{
    if (sandboxPayments)
        return *sandboxPayments;
    std::string host;
    int port = 0;
    return certFile.empty() && SplitAddress(listen, host, port) && IsLoopback(host);
}

// host and port are meaningful only after true, as a refusal may come when they are already
// written.
bool ServerConfig::SplitAddress(const std::string& address, std::string& host, int& port)
{
    std::string portText;
    // In "[::1]:8080" the closing pair is at index 4, so the host is the 3 characters from index 1
    // and the port starts at index 6.
    if (!address.empty() && address[0] == '[') {
        const auto close = address.find("]:");
        if (close == std::string::npos)
            return false;
        host = address.substr(1, close - 1);
        portText = address.substr(close + 2);
    } else {
        const auto colon = address.rfind(':');
        // A second colon means an IPv6 address without brackets, such as "::1:80", where the port
        // cannot be told from the last group.
        if (colon == std::string::npos || address.find(':') != colon)
            return false;
        host = address.substr(0, colon);
        portText = address.substr(colon + 1);
    }
    // At most five digits keeps stoi from overflowing; 99999 gets through here and is turned down
    // by the range check below. Signs and spaces are not digits, so "+80" fails.
    if (host.empty() || portText.empty() || portText.size() > 5
        || portText.find_first_not_of("0123456789") != std::string::npos)
        return false;
    port = std::stoi(portText);
    return port <= 65535;
}

bool ServerConfig::IsLoopback(const std::string& host)
{
    return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}
