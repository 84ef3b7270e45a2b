/*
 * Converts a game profile between its encoded blob and readable JSON. Run parses the command line,
 * chooses a settings file and loads it into the shared Settings::Current(), which has to happen
 * before GameGPS decodes or encodes because the cipher constants come from there. Decoding takes
 * the blob from a folder's preferences or from the input stream, while encoding reads JSON from
 * the input stream. Errors found after parsing all leave through Fail.
 */
#include "tools/savetool/SaveTool.h"

#include "core/GameGPS.h"

#include "platform/Preferences.h"
#include "platform/Settings.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <iostream>
#include <iterator>
#include <sstream>

namespace {
// Reads raw characters up to the end of the stream and keeps all whitespace, so a newline after a
// piped blob is passed on to the decoder as well.
std::string ReadAll(std::istream& in)
{
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// Returns the exit status, so a caller can report and leave in one statement.
int Fail(std::ostream& err, const std::string& message)
{
    err << "runedeep-save: " << message << '\n';
    return 1;
}

// Each line break character becomes one space, so a carriage return followed by a newline leaves
// two.
std::string OneLine(std::string text)
{
    for (auto& c : text)
        if (c == '\n' || c == '\r')
            c = ' ';
    return text;
}

// Reads the "profile" entry without writing anything into the folder: the file is opened
// read-only (it may sit on a read-only mount), and a damaged one is reported, not repaired.
bool ReadProfileEntry(const std::string& dir, std::string& blob, std::string& error)
{
    const auto path = (std::filesystem::path(dir) / SaveTool::PreferencesFile).string();
    using State = SqlitePreferences::FileContents::State;
    // The outcome arrives as a state, and only Read goes on to the lookup. On failure only error
    // is filled and blob stays as it was.
    auto file = SqlitePreferences::ReadFile(path);
    switch (file.state) {
    case State::Missing:
        error = "no preferences file " + path;
        return false;
    case State::Damaged:
        error = path + " is damaged (" + file.error
            + "); the game sets it aside and recovers what it can at its next start";
        return false;
    case State::Unreadable:
        error = "cannot open " + path + ": " + file.error;
        return false;
    case State::Read:
        break;
    }
    auto entry = file.entries.find(GameGPS::ProfileKey);
    // An entry that exists but is empty counts as no profile, just like a missing one.
    if (entry == file.entries.end() || entry->second.empty()) {
        error = path + " holds no profile";
        return false;
    }
    blob = entry->second;
    return true;
}
}

int SaveTool::Run(int argc, char** argv, std::istream& in, std::ostream& out, std::ostream& err)
{
    CLI::App app { "Decodes a Runedeep profile or cloud copy to JSON, and encodes JSON back to a blob." };
    app.name("runedeep-save");
    // Exactly one subcommand is required, so once parsing succeeds, anything that is not decode
    // must be encode.
    app.require_subcommand(1);
    std::string settingsFile;
    app.add_option("--settings", settingsFile,
           "Settings file whose cipher constants to use (default: the profile folder's runedeep.toml)")
        ->check(CLI::ExistingFile);

    auto* decode = app.add_subcommand("decode", "Print a profile as JSON");
    std::string profileDir;
    std::string blobSource;
    bool compact = false;
    auto* dirOption
        = decode->add_option("--profile-dir", profileDir, "Profile folder whose profile to print");
    auto* blobOption = decode->add_option("--blob", blobSource, "\"-\": read the blob from standard input");
    dirOption->excludes(blobOption);
    decode->add_flag("--compact", compact, "Print the JSON on one line, exactly as the profile holds it");

    app.add_subcommand("encode", "Read the JSON form from standard input and print the blob");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // A request for help also arrives here as a ParseError; exit prints the help to out and
        // returns 0 for it.
        return app.exit(e, out, err);
    }

    // A profile folder's own settings file holds the cipher constants that the game used there.
    if (settingsFile.empty() && !profileDir.empty()) {
        auto own = std::filesystem::path(profileDir) / SaveTool::SettingsFile;
        std::error_code ec;
        if (std::filesystem::is_regular_file(own, ec))
            settingsFile = own.string();
    }
    if (!settingsFile.empty()) {
        std::string error = Settings::Current().LoadFile(settingsFile);
        if (!error.empty())
            return Fail(err, "cannot read the settings: " + OneLine(error));
    }

    if (decode->parsed()) {
        std::string blob;
        std::string error;
        if (!profileDir.empty()) {
            if (!ReadProfileEntry(profileDir, blob, error))
                return Fail(err, OneLine(error));
        } else if (blobSource == "-") {
            // Only "-" is accepted as a blob source; any other text, or no source at all, ends in
            // the error below.
            blob = ReadAll(in);
        } else {
            return Fail(err, "decode needs --profile-dir DIR or --blob -");
        }
        DataState state;
        if (!GameGPS::ReadBlob(blob, state, error))
            return Fail(err, "cannot decode the blob: " + OneLine(error));
        std::string json = GameGPS::ToJson(state);
        // The compact form is the string exactly as ToJson built it. The other form is parsed
        // again and indented by two spaces, with an ordered type so that the keys keep their
        // order.
        if (compact)
            out << json << '\n';
        else
            out << nlohmann::ordered_json::parse(json).dump(
                2, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
                << '\n';
        return 0;
    }

    DataState state;
    std::string error;
    if (!GameGPS::FromJson(ReadAll(in), state, error))
        return Fail(err, "cannot encode: " + OneLine(error));
    std::string blob = GameGPS::BuildBlob(state);
    // An empty blob is how BuildBlob's failure is recognised, so it is never printed as a result.
    if (blob.empty())
        return Fail(err, "cannot encode: the cipher settings are not usable");
    out << blob << '\n';
    return 0;
}
