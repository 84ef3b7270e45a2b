// runedeep-dungeon: a generated dungeon for level design, as a text map, JSON or a picture.
// The same seed and parameters always give the same output.

#include "DungeonPreview.h"

#include "dungeon/Dungeon.h"
#include "platform/Log.h"
#include "platform/Random.h"

#include <CLI/CLI.hpp>

#include <cstdint>
#include <iostream>
#include <string>

using Dungeon = DungeonBuilder::Dungeon;

int main(int argc, char** argv)
{
    CLI::App app { "Prints a generated dungeon layout: rooms, corridors, doors and spawn slots." };
    uint64_t seed = 1;
    Dungeon dungeon;
    bool json = false;
    std::string png;
    int scale = 8;
    app.add_option("--seed", seed, "Random seed")->capture_default_str();
    app.add_option("--rooms", dungeon.maximumRoomCount, "Rooms to place")->capture_default_str();
    app.add_option("--min-size", dungeon.min_size, "Lower bound of the room side draw")
        ->capture_default_str();
    app.add_option(
           "--max-size", dungeon.max_size, "Upper bound of the room side draw (never reached; sides are odd)")
        ->capture_default_str();
    app.add_option("--margin", dungeon.minimumRoomMargin, "Fixed part of the gap between rooms")
        ->capture_default_str();
    app.add_option("--room-margin", dungeon.roomMargin, "Bound of the random part of the gap")
        ->capture_default_str();
    app.add_flag("--json", json, "Print rooms, tiles in list order and spawn slots as JSON");
    app.add_option("--png", png, "Also draw the layout into this PNG file");
    app.add_option("--scale", scale, "Pixels per cell in the picture")
        ->capture_default_str()
        ->check(CLI::Range(1, 64));
    CLI11_PARSE(app, argc, argv);

    Log::SetPrintLevel(Log::Level::Warn);
    Random::InitState(seed);
    if (!dungeon.Generate())
        return 2;
    DungeonPreview preview(dungeon.MakeSpawnList());

    if (json) {
        nlohmann::ordered_json out { { "seed", seed } };
        out.update(preview.Json());
        std::cout << out.dump(1) << '\n';
    } else {
        std::cout << preview.TextMap() << DungeonPreview::Legend();
    }
    if (!png.empty()) {
        std::string error;
        if (!preview.WritePng(png, scale, error)) {
            std::cerr << "runedeep-dungeon: cannot write " << png << ": " << error << '\n';
            return 1;
        }
    }
    return 0;
}
