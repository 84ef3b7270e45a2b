#pragma once

#include "items/ItemCatalogue.h"

#include "platform/SpriteLibrary.h"

#include <string>

// The items' pictures, painted in code: bag and slot icons ("items/icon/" + id), the rig's
// equipment sprites ("items/rig/" + spriteId) and the bag's widgets ("items/ui/cell",
// "items/ui/slot0" to "slot3" for the empty slots, "items/ui/bg0" to "bg3" for the rarity
// backgrounds). Each kind of item has its silhouette, each rarity its colour, and the variants
// of one kind differ in detail, so that every catalogue entry reads apart at a glance.
class ItemArt {
public:
    static constexpr int IconSize = 32;
    static constexpr int RigSize = 16;

    static SpriteImage Paint(const std::string& name);
    static std::string IconName(const std::string& id) { return "items/icon/" + id; }
    static std::string RigName(const std::string& spriteId) { return ItemCatalogue::RigSprite(spriteId); }
};
