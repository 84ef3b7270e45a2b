#pragma once

// The last look over a scene's canvas before its overlays: the hub's always-visible buttons are
// drawn under the panels they open while the top bar with the balances stays over them, and the
// battle's settings button keeps clear of the map button. Panels come from several subsystems,
// each adding to the canvas in its own order, so the order on screen is settled here once.
class SceneLayering {
public:
    static void LayerHub();
    static void LayerBattle();
};
