#pragma once

#include <optional>
#include <string>
#include <vector>

// The game's settings: a TOML file with command-line overrides. Defaults are the game's fixed
// values, so a missing file changes nothing.
struct Settings {
    // Account server base address; empty starts the embedded local server.
    std::string serverUrl;
    // Extra CA file for a studio's own certificate (verification is never turned off).
    std::string caFile;
    // Publisher site address for the terms and privacy pages; empty uses the server address.
    std::string siteUrl;
    std::string adsGameId { "5123456" };
    bool adsTestMode { true };
    float adsVideoSeconds { 5.0f };
    std::string profileDir;
    // "android", "ios", "webplayer", "editor"; the desktop build behaves as the editor.
    std::string platformKind { "editor" };
    std::optional<unsigned long long> seed;
    int windowWidth { 1280 };
    int windowHeight { 720 };
    // Wait for the display's vertical sync when showing a frame.
    bool vsync { true };
    // The most frames a second the desktop loop shows; 0 takes the display's rate (60 when the
    // display does not say). The loop sleeps the rest of each frame rather than spin.
    int frameRate { 0 };
    // Frames a second the hub draws once nobody has touched anything for a while: its torches
    // and its hero keep moving, but a computer without a graphics card is not kept busy.
    int idleFrameRate { 5 };
    // An attack or skill pressed without a direction held turns the hero to the nearest enemy
    // in its reach.
    bool aimAssist { true };

    // Profile cipher constants. Changing them makes existing profiles unreadable.
    std::string cipherPassword { "Tm4&Qx9!Lp7#Vc2$" };
    std::string cipherSalt { "Jd5*Rw8^Bn3!Ks6%" };
    std::string cipherIv { "Qe7$Hy2&Mu4!Tz9^" };

    // Reads a TOML file over the current values. Returns an error text, or empty on success.
    // A missing file is not an error.
    std::string LoadFile(const std::string& path);
    // Applies "key=value" overrides (same keys as the file). Returns an error text or empty.
    std::string Apply(const std::string& key, const std::string& value);

    // The files a profile folder holds: the preferences (the profile itself) and the settings.
    static constexpr const char* PreferencesFile = "prefs.db";
    static constexpr const char* SettingsFile = "runedeep.toml";

    // The XDG data folder for the game's profile: $XDG_DATA_HOME/runedeep or ~/.local/share/runedeep.
    static std::string DefaultProfileDir();

    // The settings in force for this process.
    static Settings& Current();
};
