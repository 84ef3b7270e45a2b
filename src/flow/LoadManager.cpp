#include "flow/LoadManager.h"

#include "platform/Log.h"
#include "platform/ProcessState.h"
#include "platform/SceneManager.h"

LoadManager::Statics LoadManager::statics;
const bool LoadManager::resetRegistered = ProcessState::Register("LoadManager", [] { statics = {}; });

namespace {
}

void LoadManager::Start()
{
    StartRoutine(Load());
}

Routine LoadManager::Load()
{
    std::string target = NameScene;
    if (!SceneManager::IsRegistered(target) || target == "Loading") {
        // Staying in "Loading", or loading it again and again, would leave the player on the
        // loading screen for good.
        Log::Error("LoadManager: cannot load the scene \"{}\"; loading \"Hub\" instead", target);
        target = "Hub";
    }
    auto operation = SceneManager::LoadSceneAsync(target);
    operation->allowSceneActivation = false;
    // Real time, so that neither a pause nor the time scale shortens or stretches the wait.
    co_await RealSeconds { MinimumSeconds };
    operation->allowSceneActivation = true;
}
