/*
 * Sends each message to a bounded list in memory, to stderr and, when one is set, to a file. The
 * print level limits stderr alone; the list and the file logger are handed every message. All of
 * it shares one LogState made on first use. Nothing here locks and the spdlog loggers are the
 * single-threaded kind, so calls have to come from one thread.
 */
#include "platform/Log.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <deque>
#include <memory>

namespace {
constexpr size_t kKeptLines = 4000;

struct LogState {
    std::vector<std::string> lines;
    std::shared_ptr<spdlog::logger> console;
    std::shared_ptr<spdlog::logger> file;
    Log::Level printLevel { Log::Level::Info };
};

LogState& State()
{
    static LogState state;
    if (!state.console) {
        state.console = spdlog::stderr_color_st("runedeep");
        state.console->set_pattern("[%H:%M:%S.%e] %^%l%$ %v");
        // Opened fully because spdlog's default level would drop debug messages; Write does the
        // filtering with printLevel.
        state.console->set_level(spdlog::level::trace);
    }
    return state;
}

spdlog::level::level_enum ToSpd(Log::Level level)
{
    switch (level) {
    case Log::Level::Debug: return spdlog::level::debug;
    case Log::Level::Info: return spdlog::level::info;
    case Log::Level::Warn: return spdlog::level::warn;
    case Log::Level::Error: return spdlog::level::err;
    }
    return spdlog::level::info;
}
}

void Log::Write(Level level, const std::string& message)
{
    auto& s = State();
    if (s.lines.size() >= kKeptLines)
        s.lines.erase(s.lines.begin(), s.lines.begin() + kKeptLines / 4);
    s.lines.push_back(message);
    if (level >= s.printLevel)
        s.console->log(ToSpd(level), message);
    if (s.file)
        s.file->log(ToSpd(level), message);
}

const std::vector<std::string>& Log::Lines() { return State().lines; }

bool Log::Contains(const std::string& fragment)
{
    const auto& lines = State().lines;
    return std::any_of(lines.begin(), lines.end(),
        [&](const std::string& l) { return l.find(fragment) != std::string::npos; });
}

void Log::ClearLines() { State().lines.clear(); }

void Log::SetPrintLevel(Level level) { State().printLevel = level; }

void Log::SetFile(const std::string& path)
{
    auto& s = State();
    s.file.reset();
    // spdlog keeps loggers by name and throws on a duplicate, so the old one must leave the
    // registry before the name is used again.
    spdlog::drop("runedeep-file");
    if (path.empty())
        return;
    try {
        s.file = spdlog::basic_logger_st("runedeep-file", path);
        s.file->set_level(spdlog::level::trace);
        // Debug lines may sit in the buffer until a line of info level or higher flushes them.
        s.file->flush_on(spdlog::level::info);
    } catch (const spdlog::spdlog_ex& e) {
        s.console->warn("Log: cannot open log file {}: {}", path, e.what());
    }
}
