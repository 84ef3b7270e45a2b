#pragma once

#include <optional>
#include <string>
#include <vector>

// What the command line asks of one run of the game.
struct AppOptions {
    std::string profileDir;
    std::string configFile;
    std::string serverUrl;
    std::optional<unsigned long long> seed;
    std::vector<std::string> overrides; // key=value settings
    bool headless { false };
    bool autoplay { false };
    int stages { 3 };
    int arenaStages { 0 };
    // Test mode of the desktop build.
    std::optional<float> fixedDt;
    std::string inputScript;
    std::vector<std::string> screenshots; // FRAME:FILE
    std::optional<long> quitAfter;
    // Headless without autoplay: frames to run (0: until the game quits).
    long frames { 0 };
};

// True once a stop signal (SIGTERM, SIGINT, SIGHUP) has come: the loops end as on quitting.
bool StopSignalled();

// Sets up the process (settings, profile folder, services, the embedded server, content) and
// runs the game until it ends; returns the exit status.
int RunApp(const AppOptions& options, const std::string& executablePath);
