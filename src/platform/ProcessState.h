#pragma once

#include <functional>
#include <string>

// Everything the game keeps in static fields registers a reset here, so that a test can start a
// fresh process, or restart one on the same preferences to prove what survives a restart.
//
// A game class keeps its process-wide fields in one private record whose default member
// initialisers are the values at process start, and registers a reset that assigns a fresh
// record; the names the game uses are references into it:
//
//   class Quests {
//       struct Statics { bool isFirstEnter { true }; };
//       static Statics statics;
//       static const bool resetRegistered;   // = ProcessState::Register("Quests", [] { statics = {}; })
//   public:
//       static inline bool& isFirstEnter = statics.isFirstEnter;
//   };
//
// so a field cannot be added without its reset (scripts/check-statics checks the game folders).
class ProcessState {
public:
    using ResetFn = std::function<void()>;

    // Registers a reset under a name; registering a name again replaces its reset. Returns true
    // so that a translation unit can register from a static initialiser.
    static bool Register(const std::string& name, ResetFn reset);

    // Runs every registered reset: the statics look as they did when the process started. The
    // preferences and other services installed on Platform are kept; that is a restart.
    static void Restart();

    static int RestartCount();
};
