#pragma once

#include "dungeon/SpawnList.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

// A level designer's view of the current layout (the generator's class-level results): a text
// map with one character per cell, the layout as JSON, or a PNG picture.
class DungeonPreview {
public:
    // Cell characters of the text map, also the keys of the picture's colours.
    static constexpr char kEmpty = ' ';
    static constexpr char kSlot = '.';
    static constexpr char kKeptFree = '_';
    static constexpr char kCorridor = ',';
    static constexpr char kDoor = 'D';
    static constexpr char kWall = '#';
    static constexpr char kCorner = '+';
    static constexpr char kStart = 'S';
    static constexpr char kGoal = 'G';

    explicit DungeonPreview(std::vector<SpawnList> slots);

    // Shows an object put on a cell (stage mode); it covers whatever the layout has there.
    void AddMark(int x, int y, char symbol);

    // Cells of the map's bounding box: what a text map or picture would have to hold.
    size_t CellCount() const { return static_cast<size_t>(width) * static_cast<size_t>(height); }
    // Entries the JSON form lists: the layout's tiles and its spawn slots.
    size_t ListedCount() const;

    // Top row first, since y grows upwards.
    std::string TextMap() const;
    static std::string Legend();
    nlohmann::ordered_json Json() const;
    // Each cell becomes a square of scale × scale pixels. False, with the reason, when the
    // file cannot be written.
    bool WritePng(const std::string& path, int scale, std::string& error) const;

private:
    struct Mark {
        int x;
        int y;
        char symbol;
    };

    std::vector<SpawnList> slots;
    std::vector<Mark> marks;

    int minX { 0 };
    int minY { 0 };
    int width { 0 };
    int height { 0 };

    // Row-major from the top row, width × height characters.
    std::vector<char> Grid() const;
};
