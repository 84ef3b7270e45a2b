#pragma once

#include <spdlog/logger.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The access log, written off the request path: each serving thread gathers its lines in a slot
// of its own (a lock nobody else wants but the writer, now and then), and the log's own thread
// hands them to the logger every 100 ms. A slot that fills up under a flood drops lines and
// says how many it dropped.
class AccessLog {
public:
    AccessLog(std::shared_ptr<spdlog::logger> target, int slots);
    // Writes what is still gathered.
    ~AccessLog();
    AccessLog(const AccessLog&) = delete;
    AccessLog& operator=(const AccessLog&) = delete;

    // From the thread that owns the slot.
    void Write(int slot, std::string line);

private:
    struct Slot {
        std::mutex mutex;
        std::vector<std::string> lines {};
        uint64_t dropped { 0 };
    };
    static constexpr std::size_t kMaxLinesPerSlot = 100000;

    void WriteGathered();

    std::shared_ptr<spdlog::logger> target;
    std::vector<std::unique_ptr<Slot>> slots;
    std::mutex wakeMutex;
    std::condition_variable wake;
    bool stopping { false };
    std::thread writer;
};
