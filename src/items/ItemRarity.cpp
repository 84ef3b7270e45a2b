/*
 * Translates between a rarity's name, index, colour and catalogue code. Index is the hub: the
 * name-based methods look up the position first and then read the table at that position.
 */
#include "items/ItemRarity.h"

namespace {
const std::array<const char*, 4> kColors { "<color=green>", "<color=#4796FF>", "<color=#F848FF>", "<color=#FFA00D>" };
// Parallel to `names` and kColors, so a change of order must be made in all three: "Epic" is index
// 2, with code 2, while "Common" is index 0 with code -1.
const std::array<int, 4> kCodes { -1, 1, 2, 3 };
}

int ItemRarity::Index(const std::string& rarity)
{
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == rarity)
            return static_cast<int>(i);
    }
    return -1;
}

std::string ItemRarity::Color(const std::string& rarity)
{
    const int i = Index(rarity);
    return i < 0 ? std::string {} : kColors[static_cast<size_t>(i)];
}

std::string ItemRarity::Colored(const std::string& rarity)
{
    const int i = Index(rarity);
    return i < 0 ? std::string {} : kColors[static_cast<size_t>(i)] + rarity + "</color>";
}

int ItemRarity::CatalogueCode(const std::string& rarity)
{
    const int i = Index(rarity);
    return i < 0 ? 0 : kCodes[static_cast<size_t>(i)];
}

std::string ItemRarity::FromCode(int code)
{
    for (size_t i = 0; i < kCodes.size(); ++i) {
        if (kCodes[i] == code)
            return names[i];
    }
    return {};
}
