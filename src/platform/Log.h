#pragma once

#include <spdlog/fmt/fmt.h>

#include <string>
#include <vector>

// The game's log. Messages begin with the class that writes them ("Inventory: ..."). Tests can
// read what was written through Lines(); nothing secret is ever passed here.
class Log {
public:
    enum class Level { Debug, Info, Warn, Error };

    static void Write(Level level, const std::string& message);

    template <typename... Args>
    static void Debug(fmt::format_string<Args...> f, Args&&... args)
    {
        Write(Level::Debug, fmt::format(f, std::forward<Args>(args)...));
    }
    template <typename... Args>
    static void Info(fmt::format_string<Args...> f, Args&&... args)
    {
        Write(Level::Info, fmt::format(f, std::forward<Args>(args)...));
    }
    template <typename... Args>
    static void Warn(fmt::format_string<Args...> f, Args&&... args)
    {
        Write(Level::Warn, fmt::format(f, std::forward<Args>(args)...));
    }
    template <typename... Args>
    static void Error(fmt::format_string<Args...> f, Args&&... args)
    {
        Write(Level::Error, fmt::format(f, std::forward<Args>(args)...));
    }

    // The last lines written (at most a few thousand), oldest first, for tests.
    static const std::vector<std::string>& Lines();
    static bool Contains(const std::string& fragment);
    static void ClearLines();

    // Lines below this level are not printed (they are still kept for Lines()).
    static void SetPrintLevel(Level level);
    // Also write every line to this file (the profile folder's log); empty turns it off.
    static void SetFile(const std::string& path);
};
