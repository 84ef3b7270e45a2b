#pragma once

#include <string>
#include <string_view>
#include <vector>

// The game's languages: the catalogues built from po/*.po, installed into the engine's
// Translation, and the player's choice, which follows the system's language until the player
// picks another in the settings panel (kept in the preferences, beside the account, so that it
// outlives a sign-out).
class Languages {
public:
    struct Embedded {
        const char* language;
        std::string_view bytes;
    };
    // The compiled catalogues, made at build time (cmake/EmbedCatalogues.cmake).
    static const std::vector<Embedded>& EmbeddedCatalogues();

    // Installs every catalogue into Translation (once); a catalogue that does not read is
    // logged and left out.
    static void Install();
    // The player's stored choice, or the system's language: a builder step of "Boot".
    static void ApplyChoice();
};
