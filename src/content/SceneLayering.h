#pragma once

// The last look over the hub's canvas before its overlays: the always-visible buttons are drawn
// under the panels they open while the top bar with the balances stays over them. Panels come
// from several subsystems, each adding to the canvas in its own order, so the order on screen is
// settled here once. (The battle's screen is in layers of its own: content/battle/BattleScreen.)
class SceneLayering {
public:
    static void LayerHub();
};
