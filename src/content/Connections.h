#pragma once

// The standing connections between the folders: every event that a lower folder publishes for
// the game as a whole (not for one scene object) is subscribed here, in one place, so that a
// reader sees what reaches what. Installed once per process, first of the content; a second
// call does nothing.
class Connections {
public:
    static void Install();
};
