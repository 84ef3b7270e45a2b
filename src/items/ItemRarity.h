#pragma once

#include <array>
#include <string>

// The four rarities. The game names them by their strings; the catalogue codes them -1, 1, 2, 3
// (code 0 is never searched for), and the panels index them 0 to 3.
class ItemRarity {
public:
    static inline const std::array<std::string, 4> names { "Common", "Rare", "Epic", "Legendary" };

    // The colour tag of a rarity name, "" for an unknown name.
    static std::string Color(const std::string& rarity);
    // "<color=#4796FF>Rare</color>"; "" for an unknown name.
    static std::string Colored(const std::string& rarity);
    // 0 to 3, or -1 for an unknown name.
    static int Index(const std::string& rarity);
    // The catalogue code, or 0 (which no entry carries) for an unknown name.
    static int CatalogueCode(const std::string& rarity);
    // The name of a catalogue code, "" when no rarity has it.
    static std::string FromCode(int code);
};
