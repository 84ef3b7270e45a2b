#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

// Counters and latency histograms of this instance in the Prometheus text format. Route labels
// are the fixed route names, never raw paths, so the series stay few; every request updates
// them, so they are counted without a lock.
class Metrics {
public:
    enum class Event {
        FailedLogin,
        Lockout,
        LockedOutTry,
        CreditAdded,
        CreditCollected,
        RegistrationLimited,
        ConnectionRefused,
        Count
    };

    void ObserveRequest(const std::string& route, int status, double seconds);
    void Count(Event event, int64_t by = 1);
    void AddCredited(const std::string& kind, int64_t amount);
    std::string Render() const;

private:
    static constexpr std::array<double, 12> kBuckets { 0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1,
        0.25, 0.5, 1.0, 2.5 };
    static constexpr std::array<int, 16> kStatuses { 200, 303, 400, 401, 402, 404, 405, 409, 410, 413, 429,
        431, 500, 503, 504, 0 };
    static constexpr std::size_t kRoutes = 16;
    // Each thread counts in a shard of its own, so that threads do not fight over the same
    // cache lines; Render adds the shards up. A bucket counts the answers that fell into it
    // alone (Render makes the sums that the format wants).
    static constexpr std::size_t kShards = 16;
    struct alignas(64) Route {
        std::array<std::atomic<uint64_t>, kStatuses.size()> byStatus {};
        std::array<std::atomic<uint64_t>, kBuckets.size() + 1> buckets {};
        std::atomic<uint64_t> sumMicros { 0 };
    };
    static std::size_t RouteIndex(const std::string& route);
    static const char* RouteLabel(std::size_t index);
    static std::size_t ShardOfThisThread();

    std::array<std::array<Route, kRoutes>, kShards> shards {};
    std::array<std::atomic<int64_t>, static_cast<std::size_t>(Event::Count)> events {};
    mutable std::mutex mutex;
    std::map<std::string, int64_t> credited {};
};
