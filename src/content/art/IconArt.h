#pragma once

#include "platform/Math.h"
#include "platform/SpriteLibrary.h"

#include <string>
#include <vector>

// The icons of the game-icons collection vendored in data/art/icons, drawn with librsvg when a
// picture is first asked for: a glyph in its colour with a dark outline (plain), or on a dark
// round badge with a rim of its colour (badge, for skills). data/art/icons.json says which icon
// stands behind which sprite name; "icon/<file>" gives any icon in white and
// "icon/<file>@RRGGBB" in a colour, for uses that tint it themselves.
class IconArt {
public:
    enum class Style { Plain, Badge };
    static constexpr int Size = 128;

    // An icon file (without .svg) drawn at a size; empty when there is no such icon.
    static SpriteImage Draw(const std::string& icon, Color color, Style style, int size = Size);
    // The sprite names icons.json gives a picture.
    static std::vector<std::string> SpriteNames();
    // The icon file of an item look ("Sword1", "Bow2", "Potion"...), "" when none is listed.
    static std::string ItemIcon(const std::string& look);
    // Registers a painter for every name the list gives.
    static void Register();
};
