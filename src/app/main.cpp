/*
 * Turns the command line into an AppOptions value and hands it to RunApp, whose result becomes the
 * exit code. Options that are not given keep the defaults AppOptions starts with, and the checks
 * run during parsing, so a rejected value ends the program before the game starts.
 */
#include "app/App.h"

#include "platform/CliChecks.h"

#include <CLI/CLI.hpp>

#include <cstdio>

int main(int argc, char** argv)
{
    CLI::App cli { "Runedeep: a top-down action RPG. Clear freshly generated dungeons, gather loot, "
                   "grow your hero in the hub." };
    AppOptions o;
    cli.add_option("--profile-dir", o.profileDir, "Profile folder (default: the XDG data folder, runedeep)");
    cli.add_option("--config", o.configFile, "Settings file (TOML); default: runedeep.toml in the profile folder");
    cli.add_option("--server", o.serverUrl, "Account server base address (default: start the embedded local server)");
    cli.add_option("--seed", o.seed, "Random seed")->check(CliChecks::Seed);
    cli.add_option("--set", o.overrides, "Override a setting: key=value (may be repeated)");
    cli.add_flag("--headless", o.headless, "Run without a window");
    cli.add_flag("--autoplay", o.autoplay, "Let the bot play (with --headless)");
    cli.add_option("--stages", o.stages, "Autoplay: stages to clear")->check(CLI::NonNegativeNumber);
    cli.add_option("--arena-stages", o.arenaStages, "Autoplay: arena stages to play")->check(CLI::NonNegativeNumber);
    // Zero passes the check on purpose, as it stands for no limit; a negative count is refused.
    cli.add_option("--frames", o.frames, "Headless: frames to run (0: until the game quits)")
        ->check(CLI::NonNegativeNumber);
    cli.add_option("--fixed-dt", o.fixedDt, "Test mode: every frame advances this many seconds")
        ->check(CliChecks::PositiveSeconds);
    cli.add_option("--input", o.inputScript, "Test mode: a script of timed pointer, touch and key events");
    cli.add_option("--screenshot-at", o.screenshots, "Test mode: FRAME:FILE writes a PNG after that frame (repeatable)");
    cli.add_option("--quit-after", o.quitAfter, "Test mode: quit after this frame")
        ->check(CLI::NonNegativeNumber);
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 also throws for --help, so this is not only the error path: exit prints the help
        // and returns 0, or prints the error and returns a nonzero code.
        return cli.exit(e);
    }
    return RunApp(o, argv[0]);
}
