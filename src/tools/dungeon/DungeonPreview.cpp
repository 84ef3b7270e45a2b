/*
 * Draws the generator's current layout as text, JSON or PNG. The constructor measures the box
 * around Dungeon::map; Grid fills that box with one character per cell, using Rank where entries
 * overlap, and TextMap and WritePng both render the grid. Json lists the tiles themselves,
 * including those another entry would cover. The layout is read from Dungeon's shared data at each
 * call while the box stays as measured, so a preview has to be made after the layout and used
 * before it changes.
 */
#include "tools/dungeon/DungeonPreview.h"

#include "dungeon/Dungeon.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <utility>

using Dungeon = DungeonBuilder::Dungeon;

namespace {
// Where two entries share a cell the one that matters to a player wins: a door over the walls
// it replaced, a corridor over another corridor's wall.
int Rank(char symbol)
{
    // Only the order of the numbers counts: Grid lets a symbol replace one of equal or lower rank.
    switch (symbol) {
    case DungeonPreview::kEmpty:
        return 0;
    case DungeonPreview::kWall:
        return 1;
    case DungeonPreview::kCorner:
        return 2;
    case DungeonPreview::kCorridor:
        return 3;
    case DungeonPreview::kKeptFree:
    case DungeonPreview::kSlot:
        return 4;
    case DungeonPreview::kDoor:
        return 5;
    case DungeonPreview::kStart:
    case DungeonPreview::kGoal:
        return 6;
    default:
        return 7; // placed objects
    }
}

char TileSymbol(const MapTile& t)
{
    if (t.type == MapTile::kFloor)
        return t.byCorridor ? DungeonPreview::kKeptFree : DungeonPreview::kSlot;
    if (t.type == MapTile::kCorridorFloor)
        return t.isDoor ? DungeonPreview::kDoor : DungeonPreview::kCorridor;
    // Both kinds of floor are dealt with above, so whatever type remains is drawn as a corner or a
    // wall.
    if (t.isCorner())
        return DungeonPreview::kCorner;
    return DungeonPreview::kWall;
}

std::array<uint8_t, 3> Colour(char symbol)
{
    switch (symbol) {
    case DungeonPreview::kEmpty:
        return { 20, 20, 26 };
    case DungeonPreview::kSlot:
        return { 176, 160, 128 };
    case DungeonPreview::kKeptFree:
        return { 140, 126, 100 };
    case DungeonPreview::kCorridor:
        return { 120, 110, 96 };
    case DungeonPreview::kDoor:
        return { 160, 90, 40 };
    case DungeonPreview::kWall:
        return { 70, 70, 84 };
    case DungeonPreview::kCorner:
        return { 96, 96, 116 };
    case DungeonPreview::kStart:
        return { 60, 200, 90 };
    case DungeonPreview::kGoal:
        return { 220, 60, 60 };
    case 'B':
        return { 150, 0, 30 };
    case 'e':
        return { 230, 120, 40 };
    case 'c':
        return { 240, 200, 40 };
    case '$':
        return { 255, 230, 90 };
    case 'b':
        return { 130, 80, 40 };
    case 'k':
        return { 80, 200, 230 };
    case '*':
        return { 240, 240, 255 };
    case 's':
        return { 40, 160, 250 };
    case 'd':
        return { 210, 200, 180 };
    case 'w':
        return { 150, 30, 40 };
    default:
        // Magenta makes a symbol without a colour of its own stand out.
        return { 255, 0, 255 };
    }
}

nlohmann::ordered_json RoomId(const Room* room)
{
    // Both branches are built as JSON values because the conditional needs one common type; a
    // missing room becomes null.
    return room ? nlohmann::ordered_json(room->room_id) : nlohmann::ordered_json(nullptr);
}
}

DungeonPreview::DungeonPreview(std::vector<SpawnList> s)
    : slots(std::move(s))
{
    // An empty layout keeps the box at 0 by 0, which WritePng refuses. Going on would subtract the
    // starting extremes from each other and overflow.
    if (Dungeon::map.empty())
        return;
    int maxX = INT_MIN;
    int maxY = INT_MIN;
    minX = INT_MAX;
    minY = INT_MAX;
    for (const auto& t : Dungeon::map) {
        minX = std::min(minX, t.x);
        minY = std::min(minY, t.y);
        maxX = std::max(maxX, t.x);
        maxY = std::max(maxY, t.y);
    }
    // Both edges belong to the box: x from -2 to 3 makes 3 + 2 + 1 = 6 columns.
    width = maxX - minX + 1;
    height = maxY - minY + 1;
}

void DungeonPreview::AddMark(int x, int y, char symbol)
{
    marks.push_back({ x, y, symbol });
}

std::vector<char> DungeonPreview::Grid() const
{
    std::vector<char> grid(static_cast<size_t>(width) * static_cast<size_t>(height), kEmpty);
    auto put = [&](int x, int y, char symbol) {
        // The box covers tiles only, so a mark may lie outside it and is then left out.
        if (x < minX || y < minY || x >= minX + width || y >= minY + height)
            return;
        // Turns y upside down, as row 0 is the top: with minY 0 and height 5, y 4 goes to row 0
        // and y 0 to row 4.
        char& cell = grid[static_cast<size_t>(minY + height - 1 - y) * width + (x - minX)];
        if (Rank(symbol) >= Rank(cell))
            cell = symbol;
    };
    // Tiles come first, then start and goal, then marks. Equal ranks go to the later one, so this
    // order settles ties.
    for (const auto& t : Dungeon::map)
        put(t.x, t.y, TileSymbol(t));
    if (Dungeon::startRoom)
        put(Dungeon::startRoom->CentreX(), Dungeon::startRoom->CentreY(), kStart);
    // With a single room start and goal are one cell; it shows as the start.
    if (Dungeon::goalRoom && Dungeon::goalRoom != Dungeon::startRoom)
        put(Dungeon::goalRoom->CentreX(), Dungeon::goalRoom->CentreY(), kGoal);
    for (const Mark& m : marks)
        put(m.x, m.y, m.symbol);
    return grid;
}

std::string DungeonPreview::TextMap() const
{
    const auto grid = Grid();
    std::string text;
    // The extra height leaves room for one line break per row.
    text.reserve(grid.size() + height);
    for (int row = 0; row < height; ++row) {
        std::string line(grid.begin() + static_cast<ptrdiff_t>(row) * width,
            grid.begin() + static_cast<ptrdiff_t>(row + 1) * width);
        // In a blank row nothing is found, and npos + 1 wraps to 0, so the whole line is erased.
        // Its line break still follows, which keeps the rows below in place.
        line.erase(line.find_last_not_of(kEmpty) + 1);
        text += line;
        text += '\n';
    }
    return text;
}

std::string DungeonPreview::Legend()
{
    return ". spawn slot  _ floor kept free  , corridor  D door  # wall  + corner  S start centre  G goal "
           "centre\n";
}

size_t DungeonPreview::ListedCount() const
{
    return Dungeon::map.size() + slots.size();
}

nlohmann::ordered_json DungeonPreview::Json() const
{
    nlohmann::ordered_json out;
    // The reference holds only until the next key is added: ordered_json keeps its members in a
    // vector, which may move them. Each array is therefore filled completely before out gets
    // another key.
    auto& rooms = out["rooms"] = nlohmann::ordered_json::array();
    for (const auto& r : Dungeon::rooms) {
        rooms.push_back({ { "id", r->room_id }, { "x", r->x }, { "y", r->y }, { "w", r->w }, { "h", r->h },
            { "anchor", RoomId(r->connectedTo.get()) }, { "deadEnd", r->dead_end } });
    }
    out["startRoom"] = RoomId(Dungeon::startRoom.get());
    out["goalRoom"] = RoomId(Dungeon::goalRoom.get());
    auto& tiles = out["tiles"] = nlohmann::ordered_json::array();
    for (const auto& t : Dungeon::map) {
        tiles.push_back({ { "code", t.type }, { "x", t.x }, { "y", t.y }, { "room", RoomId(t.room) },
            { "isDoor", t.isDoor }, { "doorDirection", t.doorDirection }, { "byCorridor", t.byCorridor },
            { "edgeLocation", std::string(t.edgeLocation) } });
    }
    auto& spawn = out["spawnSlots"] = nlohmann::ordered_json::array();
    for (const auto& s : slots) {
        spawn.push_back({ { "x", s.x }, { "y", s.y }, { "room", RoomId(s.room) }, { "byWall", s.byWall },
            { "wallLocation", std::string(s.wallLocation) }, { "inTheMiddle", s.inTheMiddle },
            { "byCorridor", s.byCorridor }, { "asDoor", s.asDoor }, { "spawnedObject", s.spawnedObject } });
    }
    return out;
}

bool DungeonPreview::WritePng(const std::string& path, int scale, std::string& error) const
{
    if (width == 0 || height == 0) {
        error = "the layout is empty";
        return false;
    }
    if (scale < 1 || scale > 64) {
        error = "scale must be 1 to 64";
        return false;
    }
    // Widened before multiplying, so the product cannot overflow an int. 300 cells at scale 64
    // make 19200 pixels and are refused below.
    const size_t w = static_cast<size_t>(width) * scale;
    const size_t h = static_cast<size_t>(height) * scale;
    if (w > 16384 || h > 16384) {
        error = "the picture would be larger than 16384 pixels a side; use a smaller scale";
        return false;
    }
    const auto grid = Grid();
    // Three bytes per pixel; at the largest size allowed this is 16384 × 16384 × 3 bytes, or 768
    // MiB.
    std::vector<uint8_t> pixels(w * h * 3);
    for (size_t py = 0; py < h; ++py) {
        for (size_t px = 0; px < w; ++px) {
            // Whole-number division maps a pixel back to its cell: at scale 8, pixel column 19
            // shows cell column 2.
            const auto c = Colour(grid[(py / scale) * width + px / scale]);
            std::copy(c.begin(), c.end(), pixels.begin() + static_cast<ptrdiff_t>((py * w + px) * 3));
        }
    }
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    image.format = PNG_FORMAT_RGB;
    // A row stride of 0 tells libpng that the rows follow one another without padding, as they do
    // in pixels.
    if (!png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr)) {
        error = image.message;
        png_image_free(&image);
        return false;
    }
    return true;
}
