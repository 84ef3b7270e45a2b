#pragma once

#include "platform/SpriteLibrary.h"

#include <string>

// The small pictures of the HUD painted in code under the prefix "hud/": the tutorial's
// highlight frame, the notification dot, the plus, the lock and the stage backgrounds. The
// currency, skill, rune, equipment and button icons come from the vendored icon set (IconArt).
class HudArt {
public:
    static SpriteImage Paint(const std::string& name);
};
