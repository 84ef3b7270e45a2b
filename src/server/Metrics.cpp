/*
 * Counts requests without a lock and adds the numbers up only when they are read. ObserveRequest
 * turns a route into a slot, picks the calling thread's shard and raises one status counter, one
 * time bucket and the time sum there. Render merges the shards per route and writes the Prometheus
 * text, followed by the event counters and the credited amounts. The counters are relaxed atomics,
 * so a Render during traffic may catch a request half counted; the map of credited amounts is the
 * one part behind the mutex.
 */
#include "Metrics.h"

#include <spdlog/fmt/fmt.h>

namespace {

// The route names of AccountService::RouteName, in a fixed order; the last slot is "other".
constexpr const char* kRouteNames[]
    = { "/api/register", "/api/login", "/api/putconfig", "/api/getcoin", "/api/listcoin", "/api/logout",
          "/api/changeaccount", "/api/payment", "/api/payment/checkout", "/api/payment/pay",
          "/terms_of_use.html", "/privacy_policy.html", "/healthcheck", "/readyz", "/metrics", "other" };

} // namespace

// The loop stops before "other", whose slot is the answer for an unknown route. The slot is also
// the index RouteLabel uses, so the order of the table ties both together.
std::size_t Metrics::RouteIndex(const std::string& route)
{
    constexpr std::size_t named = std::size(kRouteNames);
    static_assert(named <= kRoutes);
    for (std::size_t i = 0; i + 1 < named; ++i)
        if (route == kRouteNames[i])
            return i;
    return named - 1;
}

const char* Metrics::RouteLabel(std::size_t index)
{
    return index < std::size(kRouteNames) ? kRouteNames[index] : "other";
}

// Numbers threads on first use and keeps the number for the thread's life. With 16 shards the 17th
// thread shares shard 0 with the first, which is why the counters must stay atomic.
std::size_t Metrics::ShardOfThisThread()
{
    static std::atomic<std::size_t> next { 0 };
    thread_local const std::size_t shard = next.fetch_add(1) % kShards;
    return shard;
}

void Metrics::ObserveRequest(const std::string& route, int status, double seconds)
{
    Route& r = shards[ShardOfThisThread()][RouteIndex(route)];
    // The last slot, whose status is 0, takes a status that is not listed: 418 lands in slot 15
    // and is shown as "other".
    std::size_t s = kStatuses.size() - 1;
    for (std::size_t i = 0; i + 1 < kStatuses.size(); ++i)
        if (kStatuses[i] == status)
            s = i;
    r.byStatus[s].fetch_add(1, std::memory_order_relaxed);
    // Finds the first bound not below the time: 0.003 s passes 0.0005, 0.001 and 0.0025 and stops
    // at index 3, while 3 s passes all twelve and lands in the extra bucket 12.
    std::size_t bucket = 0;
    while (bucket < kBuckets.size() && seconds > kBuckets[bucket])
        ++bucket;
    r.buckets[bucket].fetch_add(1, std::memory_order_relaxed);
    r.sumMicros.fetch_add(static_cast<uint64_t>(seconds * 1e6), std::memory_order_relaxed);
}

void Metrics::Count(Event event, int64_t by)
{
    events[static_cast<std::size_t>(event)].fetch_add(by, std::memory_order_relaxed);
}

void Metrics::AddCredited(const std::string& kind, int64_t amount)
{
    std::lock_guard lock(mutex);
    credited[kind] += amount;
}

std::string Metrics::Render() const
{
    struct Sum {
        std::array<uint64_t, kStatuses.size()> byStatus {};
        std::array<uint64_t, kBuckets.size() + 1> buckets {};
        uint64_t count { 0 };
        uint64_t sumMicros { 0 };
    };
    std::array<Sum, kRoutes> sums {};
    for (const auto& shard : shards)
        for (std::size_t i = 0; i < kRoutes; ++i) {
            for (std::size_t s = 0; s < kStatuses.size(); ++s)
                sums[i].byStatus[s] += shard[i].byStatus[s].load(std::memory_order_relaxed);
            for (std::size_t b = 0; b < kBuckets.size() + 1; ++b) {
                const uint64_t n = shard[i].buckets[b].load(std::memory_order_relaxed);
                sums[i].buckets[b] += n;
                // The count comes from the buckets themselves, so the +Inf line equals their sum
                // even while requests arrive.
                sums[i].count += n;
            }
            sums[i].sumMicros += shard[i].sumMicros.load(std::memory_order_relaxed);
        }
    std::string out;
    out += "# HELP runedeep_http_requests_total Requests answered, by route and status.\n";
    out += "# TYPE runedeep_http_requests_total counter\n";
    for (std::size_t i = 0; i < kRoutes; ++i)
        for (std::size_t s = 0; s < kStatuses.size(); ++s)
            if (const uint64_t n = sums[i].byStatus[s])
                out += fmt::format("runedeep_http_requests_total{{route=\"{}\",status=\"{}\"}} {}\n",
                    RouteLabel(i), kStatuses[s] == 0 ? std::string("other") : std::to_string(kStatuses[s]),
                    n);
    out += "# HELP runedeep_http_request_duration_seconds Time to answer, by route.\n";
    out += "# TYPE runedeep_http_request_duration_seconds histogram\n";
    for (std::size_t i = 0; i < kRoutes; ++i) {
        const Sum& h = sums[i];
        if (h.count == 0)
            continue;
        const char* route = RouteLabel(i);
        // The format wants running totals: buckets of 2, 0 and 1 are written as 2, 2 and 3.
        uint64_t below = 0;
        for (std::size_t b = 0; b < kBuckets.size(); ++b) {
            below += h.buckets[b];
            out += fmt::format("runedeep_http_request_duration_seconds_bucket{{route=\"{}\",le=\"{}\"}} {}\n",
                route, kBuckets[b], below);
        }
        out += fmt::format(
            "runedeep_http_request_duration_seconds_bucket{{route=\"{}\",le=\"+Inf\"}} {}\n", route, h.count);
        out += fmt::format("runedeep_http_request_duration_seconds_sum{{route=\"{}\"}} {}\n", route,
            static_cast<double>(h.sumMicros) / 1e6);
        out += fmt::format(
            "runedeep_http_request_duration_seconds_count{{route=\"{}\"}} {}\n", route, h.count);
    }
    const std::pair<const char*, Event> named[] = {
        { "runedeep_failed_logins_total", Event::FailedLogin },
        { "runedeep_lockouts_total", Event::Lockout },
        { "runedeep_locked_out_tries_total", Event::LockedOutTry },
        { "runedeep_credits_added_total", Event::CreditAdded },
        { "runedeep_credits_collected_total", Event::CreditCollected },
        { "runedeep_registrations_limited_total", Event::RegistrationLimited },
        { "runedeep_connections_refused_total", Event::ConnectionRefused },
    };
    for (const auto& [name, e] : named) {
        out += fmt::format("# TYPE {} counter\n", name);
        out += fmt::format(
            "{} {}\n", name, events[static_cast<std::size_t>(e)].load(std::memory_order_relaxed));
    }
    std::lock_guard lock(mutex);
    out += "# HELP runedeep_credited_amount_total Coins and gems put into pending credits.\n";
    out += "# TYPE runedeep_credited_amount_total counter\n";
    for (const auto& [kind, n] : credited)
        out += fmt::format("runedeep_credited_amount_total{{kind=\"{}\"}} {}\n", kind, n);
    return out;
}
