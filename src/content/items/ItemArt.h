#pragma once

#include "items/ItemCatalogue.h"

#include "platform/SpriteLibrary.h"

#include <string>

// The items' pictures: bag and slot icons ("items/icon/" + id, the item kind's icon from the
// vendored set in its rarity colour) and the bag's widgets ("items/ui/cell", "items/ui/slot0" to
// "slot3" for the empty slots, "items/ui/bg0" to "bg3" for the rarity backgrounds). What the rig
// wears ("items/rig/" + spriteId) is drawn by FigureArt from data/art/figures/gear.txt.
class ItemArt {
public:
    static constexpr int IconSize = 128;
    static constexpr int RigSize = 16;

    static SpriteImage Paint(const std::string& name);
    static std::string IconName(const std::string& id) { return "items/icon/" + id; }
    static std::string RigName(const std::string& spriteId) { return ItemCatalogue::RigSprite(spriteId); }
};
