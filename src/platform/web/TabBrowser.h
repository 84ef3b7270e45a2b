#pragma once

#include "platform/Services.h"

#include <string>

// Opens addresses in a new browser tab, cut off from the game's page. Only web addresses are
// opened. A browser lets a page open a tab only shortly after the player's tap, so OpenURL
// belongs in a button's handler; a blocked tab is logged and counted in Blocked().
class TabBrowser final : public Browser {
public:
    bool OpenURL(const std::string& url) override;
    int Blocked() const { return blocked; }

private:
    int blocked { 0 };
};
