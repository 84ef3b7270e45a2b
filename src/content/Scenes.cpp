#include "core/Scenes.h"

#include "content/Content.h"
#include "core/Currency.h"
#include "core/SoundManager.h"
#include "core/TimeManager.h"
#include "flow/GameGPSLoader.h"
#include "flow/GameManager.h"
#include "flow/LoadManager.h"

#include "platform/Audio.h"
#include "platform/GameObject.h"
#include "platform/SceneManager.h"

namespace {
const bool added = Content::Add(0, "scenes", [] { Scenes::Register(); });

void BuildBoot()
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

void BuildLoading()
{
    GameObject::Create("LoadManager")->AddComponent<LoadManager>();
}

// The objects the hub and the battle share: the game manager, the balances and the sound.
void BuildManagers()
{
    GameObject* sound = GameObject::Create("SoundManager");
    auto* music = sound->AddComponent<AudioSource>();
    music->loop = false;
    sound->AddComponent<SoundManager>()->_audioSourceMusic = music;

    GameObject::Create("Currency")->AddComponent<Currency>();

    auto* manager = GameObject::Create("Manager")->AddComponent<GameManager>();
    manager->playerPrefab.name = Scenes::PlayerPrefab;
}
}

void Scenes::Register()
{
    // A second registration would put a second set of base objects into every scene.
    static bool registeredOnce = false;
    if (registeredOnce)
        return;
    registeredOnce = true;
    SceneManager::Register(Boot, BuildBoot);
    SceneManager::Register(Loading, BuildLoading);
    SceneManager::Register(Hub, BuildManagers);
    SceneManager::Register(SampleScene, BuildManagers);
    SceneManager::Register(Init, [] {});
}
