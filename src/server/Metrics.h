#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>

// Counters and latency histograms of this instance in the Prometheus text format. Route labels
// are the fixed route names, never raw paths, so the series stay few.
class Metrics {
public:
    enum class Event { FailedLogin, Lockout, LockedOutTry, CreditAdded, CreditCollected };

    void ObserveRequest(const std::string& route, int status, double seconds);
    void Count(Event event, int64_t by = 1);
    void AddCredited(const std::string& kind, int64_t amount);
    std::string Render() const;

private:
    static constexpr std::array<double, 12> kBuckets { 0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1,
        0.25, 0.5, 1.0, 2.5 };
    struct Histogram {
        std::array<uint64_t, kBuckets.size()> buckets {};
        uint64_t count { 0 };
        double sum { 0 };
    };

    mutable std::mutex mutex;
    std::map<std::pair<std::string, int>, uint64_t> requests {};
    std::map<std::string, Histogram> latency {};
    std::map<Event, int64_t> events {};
    std::map<std::string, int64_t> credited {};
};
