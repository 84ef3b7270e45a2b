// runedeep-sim: the bot plays stages at each level with a kit typical for the level and the
// results become the balance report (report.html and report.csv); `preview` prints what the
// stage panel shows for a level.
#include "tools/sim/BalanceReport.h"

#include "app/autoplay/AutoplaySession.h"
#include "platform/CliChecks.h"
#include "platform/Log.h"
#include "platform/UI.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {
// Binary mode writes the line ends as they are on every platform. A file that could not be opened
// also gives false, because writing to a failed stream leaves it failed.
bool WriteFile(const fs::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

// The separator is added only once there is text before it, so an empty kit gives an empty string.
std::string KitText(const std::vector<KitPiece>& kit)
{
    std::string s;
    for (const KitPiece& k : kit)
        s += (s.empty() ? "" : ", ") + k.rarity + " " + k.type + " " + std::to_string(k.lvl);
    return s;
}
}

int main(int argc, char** argv)
{
    CLI::App cli { "Runedeep balance report: the autoplay bot plays stages at each level" };
    int from = 1, to = 30, runs = 3, previewLevel = 1;
    unsigned long long seed = 1;
    // Without --out the report goes into the current folder's balance/, wherever the tool runs.
    std::string out = "balance";
    cli.add_option("--from-level", from, "First stage level")->check(CLI::Range(1, 100000));
    cli.add_option("--to-level", to, "Last stage level")->check(CLI::Range(1, 100000));
    cli.add_option("--runs", runs, "Stages played at each level")->check(CLI::Range(1, 1000));
    cli.add_option("--seed", seed, "Random seed of the first run")->check(CliChecks::Seed);
    cli.add_option(
        "--out", out, "Folder for report.html and report.csv (default: balance/ in the current folder)");
    // The subcommand is optional: without it the tool plays the stages and writes the report.
    CLI::App* preview = cli.add_subcommand("preview", "Print what the stage panel shows for a level");
    preview->add_option("--level", previewLevel, "Stage level")->required()->check(CLI::Range(1, 100000));
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return cli.exit(e);
    }
    // The game's own log lines would drown the report's progress.
    Log::SetPrintLevel(Log::Level::Error);

    // Preview prints to the console and leaves before any folder is made or stage is played.
    // Text::StripTags is applied because the panel's strings can carry markup. An empty enemy text
    // gives status 1.
    if (*preview) {
        StagePreview p = AutoplaySession::Preview(previewLevel);
        std::printf("Stage %d\nEnemies: %s\nBoss: %s\n", previewLevel, Text::StripTags(p.enemyInfo).c_str(),
            Text::StripTags(p.bossAbility).c_str());
        return p.enemyInfo.empty() ? 1 : 0;
    }
    // Each option's range is checked alone, so their order is checked here. The defaults take
    // part: --from-level 40 by itself is refused because the last level is still 30. Equal bounds
    // play a single level.
    if (to < from) {
        std::fprintf(stderr, "runedeep-sim: --to-level %d is below --from-level %d\n", to, from);
        return 1;
    }
    std::error_code ec;
    // The folder is made before the first stage is played, so an unusable path is reported at once
    // and not after a long run. A folder that already exists is no error.
    fs::create_directories(out, ec);
    if (ec) {
        std::fprintf(stderr, "runedeep-sim: cannot create %s: %s\n", out.c_str(), ec.message().c_str());
        return 1;
    }

    std::printf("runedeep-sim: writing the report into %s\n", fs::absolute(out).c_str());
    // Flushed so that the path appears right away even when the output goes to a pipe or file.
    std::fflush(stdout);
    std::vector<LevelSummary> levels;
    for (int level = from; level <= to; ++level) {
        // The kit is fetched once per level, so all runs of that level start from the same
        // equipment and differ only in their seed.
        std::vector<KitPiece> kit = AutoplaySession::TypicalKit(level);
        std::vector<StageRecord> stages;
        for (int run = 0; run < runs; ++run) {
            SessionSetup setup;
            // Each session aims for a single stage, which makes the number of runs the number of
            // stages asked for.
            setup.goal.stages = 1;
            setup.goal.out = nullptr;
            setup.goal.totalSeconds = 1200;
            setup.level = level;
            setup.kit = kit;
            // With seed 1, level 12 and run index 2 the session gets 1 + 12000 + 2 = 12003. At
            // most 1000 runs are allowed, so neighbouring levels never share a seed, and a level's
            // seeds do not depend on where the range starts.
            setup.seed
                = seed + static_cast<unsigned long long>(level) * 1000 + static_cast<unsigned long long>(run);
            SessionResult r = AutoplaySession::Run(setup);
            // Records are kept even when the session missed its goal, so failed stages lower the
            // clear rate.
            for (const StageRecord& s : r.stages)
                stages.push_back(s);
            // A missed goal is only reported; the remaining runs and levels still go ahead.
            if (r.outcome != AutoplayBot::Outcome::Reached)
                std::fprintf(stderr, "runedeep-sim: level %d run %d: %s\n", level, run, r.reason.c_str());
        }
        LevelSummary s = BalanceReport::Summarise(level, stages, KitText(kit));
        std::printf("level %3d: %d/%d cleared, %.0f s to clear, %.2f deaths, gold %.0f per stage\n", level,
            s.cleared, s.runs, s.meanSeconds, s.meanDeaths, s.goldPerStage);
        std::fflush(stdout);
        levels.push_back(s);
    }
    std::string title
        = fmt::format("Runedeep balance: levels {} to {}, {} stages each, seed {}", from, to, runs, seed);
    // The CSV is written first, and if that fails the HTML page is not attempted.
    if (!WriteFile(fs::path(out) / "report.csv", BalanceReport::Csv(levels))
        || !WriteFile(fs::path(out) / "report.html", BalanceReport::Html(levels, title))) {
        std::fprintf(stderr, "runedeep-sim: cannot write the report into %s\n", out.c_str());
        return 1;
    }
    std::printf("report: %s\n", (fs::path(out) / "report.html").c_str());
    return 0;
}
