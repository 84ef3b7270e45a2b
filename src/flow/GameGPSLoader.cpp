/*
 * Chains the boot steps: the store's load callback raises the complete event, and the handler
 * wired to it starts the time accounting and then loads the hub.
 */
#include "flow/GameGPSLoader.h"

#include "core/TimeManager.h"
#include "flow/LoadManager.h"

#include "platform/GameObject.h"
#include "platform/SceneManager.h"

void GameGPSLoader::Awake()
{
    // The callbacks below capture this object, so it has to outlive its scene.
    DontDestroyOnLoad(gameObject());
    GameGPS::Initialize(
        platformSavedGames, [this](const std::string& text) { OnLoaded(text); },
        [this](const std::vector<Achievement>& list) { OnAchievements(list); });
}

void GameGPSLoader::OnLoaded(const std::string&)
{
    complete.Invoke();
}

void GameGPSLoader::OnComplete()
{
    StartRoutine(LoadInv());
}

void GameGPSLoader::OnAchievements(const std::vector<Achievement>&) { }

Routine GameGPSLoader::LoadInv()
{
    if (auto* timeManager = _TimeManager.get())
        timeManager->StartSetTime();
    LoadManager::NameScene = "Hub";
    SceneManager::LoadScene("Loading");
    co_return;
}
