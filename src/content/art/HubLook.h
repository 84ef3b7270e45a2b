#pragma once

// The hub's life: the hero standing in the hall in its equipment, flickering torches and the
// menu buttons' icons. A hub builder step, after every hub button exists.
class HubLook {
public:
    static void Build();
};
