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
};

struct GameRun {
    int exitStatus { -1 };
    std::string log; // the profile's runedeep.log
};

// Starts build/bin/runedeep in a virtual display with the given arguments (a fixed step is
// added), waits at most `seconds`, and returns how it ended.
GameRun RunDesktopGame(const std::string& profileDir, const std::vector<std::string>& args, int seconds = 240,
    int width = 1280, int height = 720);

std::string BinDir();
std::string FreshDir(const std::string& name);
bool HaveXvfb();
