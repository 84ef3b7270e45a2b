#include "Metrics.h"

#include <spdlog/fmt/fmt.h>

void Metrics::ObserveRequest(const std::string& route, int status, double seconds)
{
    std::lock_guard lock(mutex);
    ++requests[{ route, status }];
    auto& h = latency[route];
    for (std::size_t i = 0; i < kBuckets.size(); ++i)
        if (seconds <= kBuckets[i])
            ++h.buckets[i];
    ++h.count;
    h.sum += seconds;
}

void Metrics::Count(Event event, int64_t by)
{
    std::lock_guard lock(mutex);
    events[event] += by;
}

void Metrics::AddCredited(const std::string& kind, int64_t amount)
{
    std::lock_guard lock(mutex);
    credited[kind] += amount;
}

std::string Metrics::Render() const
{
    std::lock_guard lock(mutex);
    std::string out;
    out += "# HELP runedeep_http_requests_total Requests answered, by route and status.\n";
    out += "# TYPE runedeep_http_requests_total counter\n";
    for (const auto& [key, n] : requests)
        out += fmt::format(
            "runedeep_http_requests_total{{route=\"{}\",status=\"{}\"}} {}\n", key.first, key.second, n);
    out += "# HELP runedeep_http_request_duration_seconds Time to answer, by route.\n";
    out += "# TYPE runedeep_http_request_duration_seconds histogram\n";
    for (const auto& [route, h] : latency) {
        for (std::size_t i = 0; i < kBuckets.size(); ++i)
            out += fmt::format("runedeep_http_request_duration_seconds_bucket{{route=\"{}\",le=\"{}\"}} {}\n",
                route, kBuckets[i], h.buckets[i]);
        out += fmt::format(
            "runedeep_http_request_duration_seconds_bucket{{route=\"{}\",le=\"+Inf\"}} {}\n", route, h.count);
        out += fmt::format("runedeep_http_request_duration_seconds_sum{{route=\"{}\"}} {}\n", route, h.sum);
        out += fmt::format(
            "runedeep_http_request_duration_seconds_count{{route=\"{}\"}} {}\n", route, h.count);
    }
    const auto event = [this](Event e) {
        auto it = events.find(e);
        return it == events.end() ? int64_t { 0 } : it->second;
    };
    const std::pair<const char*, Event> named[] = {
        { "runedeep_failed_logins_total", Event::FailedLogin },
        { "runedeep_lockouts_total", Event::Lockout },
        { "runedeep_locked_out_tries_total", Event::LockedOutTry },
        { "runedeep_credits_added_total", Event::CreditAdded },
        { "runedeep_credits_collected_total", Event::CreditCollected },
    };
    for (const auto& [name, e] : named) {
        out += fmt::format("# TYPE {} counter\n", name);
        out += fmt::format("{} {}\n", name, event(e));
    }
    out += "# HELP runedeep_credited_amount_total Coins and gems put into pending credits.\n";
    out += "# TYPE runedeep_credited_amount_total counter\n";
    for (const auto& [kind, n] : credited)
        out += fmt::format("runedeep_credited_amount_total{{kind=\"{}\"}} {}\n", kind, n);
    return out;
}
