#pragma once

// The look of the panels ("ui/" pictures), the hub's backdrop and the loading screen.
class UiArt {
public:
    static void RegisterPainters();
    // Builder steps: the backdrop behind everything of the hub; the title, hint and bar of the
    // "Loading" scene.
    static void BuildHubBackdrop();
    static void BuildLoadingScreen();
};
