/*
 * Keeps one process-wide table of named reset functions, which a restart runs in name order before
 * it adds to its count.
 */
#include "platform/ProcessState.h"

#include <map>

namespace {
struct Registry {
    std::map<std::string, ProcessState::ResetFn> resets;
    int restarts { 0 };
};

// Built on the first call, so static initialisers in other source files can register whichever of
// them runs first.
Registry& Get()
{
    static Registry registry;
    return registry;
}
}

bool ProcessState::Register(const std::string& name, ResetFn reset)
{
    Get().resets[name] = std::move(reset);
    return true;
}

void ProcessState::Restart()
{
    // Copy first: a reset may register further resets.
    auto resets = Get().resets;
    for (auto& [name, reset] : resets)
        reset();
    ++Get().restarts;
}

int ProcessState::RestartCount() { return Get().restarts; }
