#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Runs the desktop build under Xvfb and reads back what it drew.
struct Screenshot {
    int width { 0 };
    int height { 0 };
    std::vector<uint8_t> rgba;
    bool Load(const std::string& path);
    // Spread of brightness over the picture: a blank screen has none.
    double Contrast() const;
    // Mean absolute difference per channel from another picture of the same size, 0..255.
    double DifferenceFrom(const Screenshot& other) const;
    // Mean brightness inside a rectangle given as fractions of the picture, origin top left.
    double MeanBrightness(double x0, double y0, double x1, double y1) const;
    // Share of the pixels inside a rectangle (fractions, origin top left) that pass a test.
    double Share(
        double x0, double y0, double x1, double y1, bool (*test)(uint8_t r, uint8_t g, uint8_t b)) const;
};

struct GameRun {
    int exitStatus { -1 };
    std::string log; // the profile's runedeep.log
    double seconds { 0 };
    bool Logged(const std::string& fragment) const { return log.find(fragment) != std::string::npos; }
};

// Starts build/bin/runedeep in a virtual display with the given arguments (a fixed step is
// added), waits at most `seconds`, and returns how it ended. The window opens at width x height
// on a screen at least screenWidth x screenHeight (room for a script that enlarges it). Where
// dbus-run-session and gnome-keyring are installed, the game gets a private unlocked keyring.
GameRun RunDesktopGame(const std::string& profileDir, const std::vector<std::string>& args, int seconds = 240,
    int width = 1280, int height = 720, int screenWidth = 0, int screenHeight = 0);

std::string BinDir();
std::string FreshDir(const std::string& name);
bool HaveXvfb();
bool HaveKeyring();
// Writes an input script into the folder and returns its path.
std::string WriteScript(const std::string& dir, const std::string& name, const std::string& text);
