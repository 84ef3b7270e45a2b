#pragma once

#include <functional>
#include <string>

// Everything the game keeps in static fields registers a reset here, so that a test can start a
// fresh process, or restart one on the same preferences to prove what survives a restart.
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
