#pragma once

// The battle's pictures: hero and enemy bodies, spells, bolts, impacts, arrows, the portal, the
// health bars and controls, and every catalogue item as worn on the rig (after the catalogue is
// installed).
class BattleArt {
public:
    static void RegisterPainters();
};
