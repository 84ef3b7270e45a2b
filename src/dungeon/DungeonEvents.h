#pragma once

// What the stage tells the folders above it through core/Events.h.

// The next-stage panel of a cleared arena stage asks for the next arena stage; the scene flow
// starts it.
struct NextArenaStageAsked { };
