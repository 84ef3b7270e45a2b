#pragma once

#include "platform/Input.h"
#include "platform/Math.h"

#include <string>

class CombatUnit;

// The test mode's walk through a one-cell doorway, from each side: it finds the stage's door
// nearest the hero that stands between two walls, puts the hero two cells in front of it and a
// little off its middle, and holds the key that walks through it, the way a player would, until
// the hero has come out a cell beyond it; then the same from the other side. The hero must not
// be caught on the doorway's edges: a side that does not get through in time fails the walk.
class DoorwayWalk {
public:
    // Frames each side may take; the walk is about five cells long.
    static constexpr int FramesPerSide = 180;
    // How far off the doorway's middle the hero starts, in cells.
    static constexpr float OffMiddle = 0.3f;

    // One frame of the walk; true once it is over (Error() says whether it failed).
    bool Step();
    // Lets go of the keys.
    void Release();
    const std::string& Error() const { return error; }
    const std::string& Report() const { return report; }

private:
    bool FindDoorway(CombatUnit& hero);
    void StartSide(CombatUnit& hero);
    static bool Solid(Vector2 at);

    bool found { false };
    Vector2 door {};
    // Along the passage through the door, and across it.
    Vector2 along {};
    Vector2 across {};
    int side { 0 };
    int frames { 0 };
    KeyCode held { KeyCode::None };
    std::string error;
    std::string report;
};
