#include "content/SceneBase.h"

#include "core/Currency.h"
#include "core/Scenes.h"
#include "core/SoundManager.h"
#include "core/TimeManager.h"
#include "flow/GameGPSLoader.h"
#include "flow/GameManager.h"
#include "flow/LoadManager.h"

#include "platform/Audio.h"
#include "platform/GameObject.h"
#include "platform/SceneManager.h"

void SceneBase::BuildBoot()
{
    auto* timeManager = GameObject::Create("TimeManager")->AddComponent<TimeManager>();
    // Created inactive so that the event and the reference are wired before Awake loads the
    // store and raises the event, as a scene file would have them before anything runs.
    GameObject* boot = GameObject::Create("GameGPSLoader");
    boot->SetActive(false);
    auto* loader = boot->AddComponent<GameGPSLoader>();
    loader->_TimeManager = timeManager;
    loader->complete.AddListener([loader] { loader->OnComplete(); });
    boot->SetActive(true);
}

void SceneBase::BuildLoading()
{
    GameObject::Create("LoadManager")->AddComponent<LoadManager>();
}

void SceneBase::BuildManagers()
{
    GameObject* sound = GameObject::Create("SoundManager");
    auto* music = sound->AddComponent<AudioSource>();
    music->loop = false;
    sound->AddComponent<SoundManager>()->_audioSourceMusic = music;

    GameObject::Create("Currency")->AddComponent<Currency>();

    auto* manager = GameObject::Create("Manager")->AddComponent<GameManager>();
    manager->playerPrefab.name = Scenes::PlayerPrefab;
}
