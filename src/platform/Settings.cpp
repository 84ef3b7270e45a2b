/*
 * Holds the one settings object of the process and fills it from pairs of key and text. LoadFile
 * turns each top-level TOML value into text and passes it to Apply, which picks the field,
 * converts the text and checks it. Both return an empty string on success and a message for the
 * user otherwise. Loading stops at the first bad entry, and entries applied before it keep their
 * new values.
 */
#include "platform/Settings.h"

#include "platform/ProcessState.h"

#include <toml++/toml.h>

#include <cstdlib>
#include <filesystem>

namespace {
// The reset assigns fresh defaults into the same object, so references obtained from Current stay
// valid.
const bool registered = ProcessState::Register("Settings", [] { Settings::Current() = Settings {}; });

// Matches exact lower-case words only. On failure the output is left alone, so the setting keeps
// its earlier value.
bool ParseBool(const std::string& v, bool& out)
{
    if (v == "true" || v == "1" || v == "yes") {
        out = true;
        return true;
    }
    if (v == "false" || v == "0" || v == "no") {
        out = false;
        return true;
    }
    return false;
}
}

Settings& Settings::Current()
{
    static Settings settings;
    return settings;
}

std::string Settings::DefaultProfileDir()
{
    // A variable that is set but empty counts as unset and falls through to the next choice; the
    // last resort depends on the working directory.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return (std::filesystem::path(xdg) / "runedeep").string();
    if (const char* home = std::getenv("HOME"); home && *home)
        return (std::filesystem::path(home) / ".local" / "share" / "runedeep").string();
    return (std::filesystem::current_path() / "runedeep-profile").string();
}

std::string Settings::Apply(const std::string& key, const std::string& value)
{
    // The standard number conversions throw both for text that is no number and for values out of
    // range; the catch below turns either into a message.
    try {
        if (key == "server_url")
            serverUrl = value;
        else if (key == "ca_file")
            caFile = value;
        else if (key == "site_url")
            siteUrl = value;
        else if (key == "ads_game_id")
            adsGameId = value;
        else if (key == "ads_test_mode") {
            if (!ParseBool(value, adsTestMode))
                return "ads_test_mode: expected true or false, got '" + value + "'";
        } else if (key == "ads_video_seconds")
            adsVideoSeconds = std::stof(value);
        else if (key == "profile_dir")
            profileDir = value;
        else if (key == "platform") {
            if (value != "android" && value != "ios" && value != "webplayer" && value != "editor")
                return "platform: expected android, ios, webplayer or editor, got '" + value + "'";
            platformKind = value;
        } else if (key == "seed")
            seed = std::stoull(value);
        else if (key == "window_width")
            windowWidth = std::stoi(value);
        else if (key == "window_height")
            windowHeight = std::stoi(value);
        else if (key == "vsync") {
            if (!ParseBool(value, vsync))
                return "vsync: expected true or false, got '" + value + "'";
        } else if (key == "frame_rate") {
            const int v = std::stoi(value);
            // Checked in a local first, so a refused value such as 1001 leaves the current rate
            // unchanged.
            if (v < 0 || v > 1000)
                return "frame_rate: expected 0 (the display's rate) to 1000, got '" + value + "'";
            frameRate = v;
        } else if (key == "idle_frame_rate") {
            const int v = std::stoi(value);
            if (v < 0 || v > 1000)
                return "idle_frame_rate: expected 0 (no idling) to 1000, got '" + value + "'";
            idleFrameRate = v;
        } else if (key == "aim_assist") {
            if (!ParseBool(value, aimAssist))
                return "aim_assist: expected true or false, got '" + value + "'";
        } else if (key == "cipher_password")
            cipherPassword = value;
        else if (key == "cipher_salt")
            cipherSalt = value;
        else if (key == "cipher_iv")
            cipherIv = value;
        else
            return "unknown setting '" + key + "'";
    } catch (const std::exception&) {
        return key + ": cannot read '" + value + "' as a number";
    }
    return {};
}

std::string Settings::LoadFile(const std::string& path)
{
    // A missing file is no error: the settings simply stay as they are.
    if (!std::filesystem::exists(path))
        return {};
    toml::table table;
    try {
        table = toml::parse_file(path);
    } catch (const toml::parse_error& e) {
        return path + ": " + std::string(e.description());
    }
    for (auto& [key, node] : table) {
        // Values go through text so that a file entry meets the same checks as a direct call to
        // Apply: the integer 60 becomes "60" and is parsed again there. Arrays, nested tables and
        // dates are refused.
        std::string value;
        if (node.is_string())
            value = *node.value<std::string>();
        else if (node.is_boolean())
            value = *node.value<bool>() ? "true" : "false";
        else if (node.is_integer())
            value = std::to_string(*node.value<int64_t>());
        else if (node.is_floating_point())
            value = std::to_string(*node.value<double>());
        else
            return path + ": " + std::string(key.str()) + " has an unsupported type";
        if (auto err = Apply(std::string(key.str()), value); !err.empty())
            return path + ": " + err;
    }
    return {};
}
