#pragma once

#include "platform/SpriteLibrary.h"

#include <string>

// The small pictures of the HUD, painted in code under the prefix "hud/": pickup and currency
// icons, equipment placeholders, runes, skill icons, the tutorial's highlight frame and the
// notification dot.
class HudArt {
public:
    static SpriteImage Paint(const std::string& name);
};
