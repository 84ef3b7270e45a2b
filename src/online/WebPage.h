#pragma once

#include "platform/Component.h"

#include <string>

class Text;

// The game's pages in the player's browser: the terms, the privacy policy, the payment page.
// When no browser starts for one (none is installed, or the desktop's opener finds none), the
// player is shown its address, on the alert line and in a label of the window that asked,
// where it stays until the next page is opened, so that it can be typed in by hand.
class WebPage {
public:
    static constexpr const char* OpenByHand = "Open this address in a browser: ";
    // For an address that must not be shown: the payment page's carries the session's token.
    static constexpr const char* NoBrowser = "No browser could be started for the payment page.";

    // Opens an address; false after showing it (or, for a secret one, saying that no browser
    // started).
    static bool Open(const std::string& url, Text* shownIn = nullptr, bool secret = false);
    // Shows an address whose browser gave up after it started.
    static void ShowFailed(const std::string& url);
};

// Reports the addresses the browser gave up on after starting (one object per scene).
class WebPageWatch : public Component {
public:
    void Update() override;
};
