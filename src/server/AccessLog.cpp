/*
 * Starts one writer thread that wakes about every 100 ms, swaps each slot's lines out and logs
 * them. No logger call is made while a slot's mutex is held, so a slow log does not hold up Write.
 * Lines keep their order within a slot, not across slots.
 */
#include "AccessLog.h"

#include <chrono>

AccessLog::AccessLog(std::shared_ptr<spdlog::logger> logger, int count)
    : target(std::move(logger))
{
    for (int i = 0; i < count; ++i)
        slots.push_back(std::make_unique<Slot>());
    // Started last, once slots is complete: the thread walks that vector without a lock.
    writer = std::thread([this] {
        std::unique_lock lock(wakeMutex);
        while (!stopping) {
            wake.wait_for(lock, std::chrono::milliseconds(100));
            lock.unlock();
            WriteGathered();
            lock.lock();
        }
    });
}

AccessLog::~AccessLog()
{
    {
        std::lock_guard lock(wakeMutex);
        stopping = true;
    }
    wake.notify_one();
    writer.join();
    // Picks up lines gathered after the thread's last round.
    WriteGathered();
}

void AccessLog::Write(int slot, std::string line)
{
    Slot& s = *slots[static_cast<std::size_t>(slot)];
    std::lock_guard lock(s.mutex);
    if (s.lines.size() >= kMaxLinesPerSlot) {
        ++s.dropped;
        return;
    }
    s.lines.push_back(std::move(line));
}

void AccessLog::WriteGathered()
{
    std::vector<std::string> lines;
    for (auto& s : slots) {
        uint64_t dropped = 0;
        {
            std::lock_guard lock(s->mutex);
            lines.swap(s->lines);
            dropped = s->dropped;
            s->dropped = 0;
        }
        for (const auto& line : lines)
            target->info("{}", line);
        if (dropped > 0)
            target->warn("ApiServer: {} access log lines dropped under load", dropped);
        lines.clear();
    }
    target->flush();
}
