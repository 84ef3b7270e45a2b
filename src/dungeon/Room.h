#pragma once

#include <memory>

// One rectangular room of the layout, in grid cells. The generator also uses a bare Room as a
// point (only x and y) while it walks a corridor.
class Room {
public:
    // Lower-left floor cell; the walls stand on the ring of cells just outside.
    int x { 0 };
    int y { 0 };
    // Always odd, so that a room has a centre cell for the corridors to meet.
    int w { 0 };
    int h { 0 };
    // The room this one was placed beside. Only the first room has none, so the rooms form a
    // tree; a child holds its parent, never the other way, so no ownership cycle can form.
    std::shared_ptr<Room> connectedTo;
    // Set once four placements from this room have failed; it is never an anchor again.
    bool dead_end { false };
    int room_id { 0 };

    int CentreX() const { return x + w / 2; }
    int CentreY() const { return y + h / 2; }
};
