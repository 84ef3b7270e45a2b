// runedeep-dungeon: a generated dungeon for level design, as a text map, JSON or a picture.
// The same seed and parameters always give the same output.

#include "core/GameState.h"
#include "tools/dungeon/DungeonPreview.h"

#include "content/InstallContent.h"
#include "content/dungeon/DungeonContent.h"
#include "core/Tutorial.h"
#include "dungeon/Dungeon.h"
#include "dungeon/StagePopulator.h"
#include "platform/CliChecks.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Platform.h"
#include "platform/ProcessState.h"
#include "platform/Random.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <tuple>
#include <vector>

#include <cstdint>
#include <iostream>
#include <map>
#include <string>

using Dungeon = DungeonBuilder::Dungeon;

namespace {
// Map letters of the objects a stage places, by the last part of their template's name.
char ObjectSymbol(const std::string& name)
{
    // The keys must match the object's name exactly, case included. The boss is not listed because
    // RunStage gives it its letter without a lookup.
    static const std::map<std::string, char> symbols { { "chest", 'c' }, { "animBarrel", 'b' },
        { "crystal", 'k' }, { "coin", '$' }, { "snow", '*' }, { "goblinObj", 'e' }, { "decoration", 'd' },
        { "wallDecoration", 'w' }, { "startPoint", 's' } };
    auto it = symbols.find(name);
    // A name missing from the table still shows up on the map, as a question mark, so a newly
    // added object is visible before it gets a letter here.
    return it == symbols.end() ? '?' : it->second;
}

// The summary becomes the "stage" entry of the JSON and also feeds the heading of the text output.
// Each mark is x, y and a letter, laid over the map cell at that position. Both stay empty when no
// stage is asked for.
struct StageResult {
    nlohmann::ordered_json summary;
    std::vector<std::tuple<int, int, char>> marks;
};

// Runs the stage population for a level on the headless engine and reads back what the builder
// placed beyond the tiles.
StageResult RunStage(int level, bool arena, bool beforeTutorial, uint64_t seed)
{
    Platform::UseMemoryServices();
    ProcessState::Restart();
    InstallContent();
    // A fresh process starts the generator from its fixed seed; the stage is drawn from ours.
    Random::InitState(seed);
    // These are globals, not arguments, so they are set before the populator is built and started.
    // The tutorial flag is stored the other way round: --before-tutorial makes isOverTutBattle
    // false.
    GameState::lvlGeneral = level;
    GameState::arena = arena;
    Tutorial::isOverTutBattle = !beforeTutorial;
    StagePopulator* populator = DungeonContent::BuildStageObjects();
    populator->dungeonStarter();

    StageResult result;
    const DungeonBuilder& builder = *populator->dungeonBuilder;
    const auto& children = builder.gameObject()->children();
    std::map<std::string, int> placed;
    auto objects = nlohmann::ordered_json::array();
    // The builder's object has other children ahead of the placed ones, so the walk starts at the
    // first placed index instead of zero.
    for (size_t i = builder.firstPlacedChild(); i < children.size(); ++i) {
        GameObject* o = children[i];
        const auto p = o->transform().position();
        // Positions are floats, so they are rounded to the nearest cell: 4.9999 becomes 5, where a
        // plain cast would give 4.
        const int x = static_cast<int>(std::lround(p.x));
        const int y = static_cast<int>(std::lround(p.y));
        // The boss is recognised by its pointer, not its name, so it is counted as "boss" whatever
        // its template is called.
        std::string kind = o == builder.bossObject() ? "boss" : o->name;
        // Doors are left out of the counts, the object list and the marks alike.
        if (kind == "door")
            continue;
        // A kind seen for the first time starts from zero. The map is sorted, so kinds print in
        // alphabetical order and not in the order they were placed.
        ++placed[kind];
        objects.push_back({ { "object", kind }, { "x", x }, { "y", y } });
        result.marks.emplace_back(x, y, kind == "boss" ? 'B' : ObjectSymbol(kind));
    }
    result.summary = { { "level", level }, { "arena", arena }, { "theme", populator->theme },
        { "stageFactor", populator->stageFactor }, { "enemies", populator->enemyCount }, { "placed", placed },
        { "objects", objects } };
    return result;
}
}

int main(int argc, char** argv)
{
    CLI::App app { "Prints a generated dungeon layout: rooms, corridors, doors and spawn slots." };
    uint64_t seed = 1;
    // The options below write straight into this object's fields, so the defaults shown in the
    // help are the generator's own.
    Dungeon dungeon;
    bool json = false;
    std::string png;
    int scale = 8;
    // Ranges as the generator takes them; a value it would refuse is refused here with the
    // flag's name.
    app.add_option("--seed", seed, "Random seed")->capture_default_str()->check(CliChecks::Seed);
    app.add_option("--rooms", dungeon.maximumRoomCount, "Rooms to place")
        ->capture_default_str()
        ->check(CLI::Range(1, Dungeon::kMaxRoomCount));
    app.add_option("--min-size", dungeon.min_size, "Lower bound of the room side draw")
        ->capture_default_str()
        ->check(CLI::Range(1, Dungeon::kMaxRoomSide));
    app.add_option(
           "--max-size", dungeon.max_size, "Upper bound of the room side draw (never reached; sides are odd)")
        ->capture_default_str()
        ->check(CLI::Range(1, Dungeon::kMaxRoomSide));
    // Both margins accept negative values down to the same limit as positive ones.
    app.add_option("--margin", dungeon.minimumRoomMargin, "Fixed part of the gap between rooms")
        ->capture_default_str()
        ->check(CLI::Range(-Dungeon::kMaxMargin, Dungeon::kMaxMargin));
    app.add_option("--room-margin", dungeon.roomMargin, "Bound of the random part of the gap")
        ->capture_default_str()
        ->check(CLI::Range(-Dungeon::kMaxMargin, Dungeon::kMaxMargin));
    app.add_flag("--json", json, "Print rooms, tiles in list order and spawn slots as JSON");
    app.add_option("--png", png, "Also draw the layout into this PNG file");
    // Zero means that --stage was not given. The option's range starts at 1, so a user cannot pass
    // zero, and the code below tests for a stage with stage > 0.
    int stage = 0;
    bool arena = false;
    bool beforeTutorial = false;
    auto* stageOption = app.add_option("--stage", stage, "Populate a stage of this level as the game does")
                            ->check(CLI::Range(1, 1000000));
    // This flag and the next are refused unless --stage is given too, because only RunStage reads
    // them.
    app.add_flag("--arena", arena, "The stage is an arena stage")->needs(stageOption);
    app.add_flag("--before-tutorial", beforeTutorial, "The battle tutorial is not finished yet")
        ->needs(stageOption);
    app.add_option("--scale", scale, "Pixels per cell in the picture")
        ->capture_default_str()
        ->check(CLI::Range(1, 64));
    CLI11_PARSE(app, argc, argv);
    // The range checks look at one option at a time, so the pair is compared here. Defaults count
    // as well: a large --min-size alone can exceed the default maximum. Equal bounds pass this
    // test.
    if (dungeon.min_size > dungeon.max_size) {
        std::cerr << "runedeep-dungeon: --min-size " << dungeon.min_size << " is above --max-size "
                  << dungeon.max_size << "\n";
        return 2;
    }

    Log::SetPrintLevel(Log::Level::Warn);
    // This seeds the plain layout. The stage path seeds again inside RunStage, because its process
    // restart resets the generator.
    Random::InitState(seed);
    StageResult staged;
    std::vector<SpawnList> slots;
    if (stage > 0) {
        // The stage chooses its own room count, sizes and margins.
        staged = RunStage(stage, arena, beforeTutorial, seed);
        // Without a goal room the stage produced no layout to show, so the tool stops here, as it
        // does when Generate fails below.
        if (!Dungeon::goalRoom)
            return 2;
    } else {
        if (!dungeon.Generate())
            return 2;
        // Spawn slots are taken only for a plain layout. For a stage the list stays empty and the
        // objects actually placed appear as marks.
        slots = dungeon.MakeSpawnList();
    }
    // No layout is passed in, so the preview has to be built after RunStage or Generate has run.
    // The slots are moved and must not be used afterwards.
    DungeonPreview preview(std::move(slots));
    for (const auto& [x, y, symbol] : staged.marks)
        preview.AddMark(x, y, symbol);

    // A text map or picture of this many cells would be unreadable long before it ran out of
    // memory, and a JSON list of this many tiles would take gigabytes to build.
    constexpr size_t kMaxDrawnCells = 50'000'000;
    constexpr size_t kMaxListedTiles = 250'000;
    // The cell limit applies when something is drawn: the text map, the picture or both. Plain
    // --json skips it, while --json with --png must pass both limits. The checks come before any
    // output, so a refused layout prints nothing on standard output.
    if ((!json || !png.empty()) && preview.CellCount() > kMaxDrawnCells) {
        std::cerr << "runedeep-dungeon: the layout spans " << preview.CellCount() << " cells, more than "
                  << kMaxDrawnCells << " can be drawn\n";
        return 2;
    }
    if (json && preview.ListedCount() > kMaxListedTiles) {
        std::cerr << "runedeep-dungeon: the layout has " << preview.ListedCount()
                  << " tiles and spawn slots, more than " << kMaxListedTiles << " can be listed as JSON\n";
        return 2;
    }

    if (json) {
        // The ordered type keeps insertion order, so the seed comes first, then the stage if there
        // is one, then the preview's own entries.
        nlohmann::ordered_json out { { "seed", seed } };
        if (stage > 0)
            out["stage"] = staged.summary;
        out.update(preview.Json());
        std::cout << out.dump(1) << '\n';
    } else {
        if (stage > 0) {
            // The heading is read back from the same summary the JSON output uses, so the two
            // forms cannot disagree on these numbers.
            const auto& s = staged.summary;
            std::cout << "stage " << stage << (arena ? " (arena)" : "") << ": theme " << s["theme"].get<int>()
                      << ", c " << s["stageFactor"].get<int>() << ", " << Dungeon::rooms.size() << " rooms, "
                      << s["enemies"].get<int>() << " enemies\n";
            for (const auto& [kind, count] : s["placed"].items())
                std::cout << "  " << kind << ": " << count.get<int>() << '\n';
        }
        std::cout << preview.TextMap() << DungeonPreview::Legend();
        if (stage > 0)
            std::cout << "B boss  s start marker  e enemy  c chest  b barrel  k crystal  $ coin  * snow  d "
                         "decoration  w "
                         "banner\n";
    }
    // The picture is written after the text or JSON has been printed, so a failed write still
    // leaves that output complete. It returns 1, while refused parameters and layouts return 2.
    if (!png.empty()) {
        std::string error;
        if (!preview.WritePng(png, scale, error)) {
            std::cerr << "runedeep-dungeon: cannot write " << png << ": " << error << '\n';
            return 1;
        }
    }
    return 0;
}
