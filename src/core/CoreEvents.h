#pragma once

// What the core tells the folders above it through core/Events.h.

// The save store has just written the profile; the bag writes its own record into the store
// after it, for the next save to carry.
struct ProfileSaved { };
