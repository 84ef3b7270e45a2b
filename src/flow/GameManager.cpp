#include "flow/GameManager.h"

#include "combat/ActiveSpellManager.h"
#include "combat/CombatUnit.h"
#include "core/Currency.h"
#include "core/GameGPS.h"
#include "core/SoundManager.h"
#include "core/UIScript.h"
#include "dungeon/CharacterControls.h"
#include "dungeon/PortalScript.h"
#include "flow/LoadManager.h"
#include "items/InventoryShop.h"
#include "items/ItemList.h"
#include "items/ProbabilityArmor.h"
#include "online/PlayerDataModel.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/ProcessState.h"
#include "platform/SceneManager.h"
#include "platform/Time.h"
#include "platform/World.h"

#include <memory>

GameManager* GameManager::instance { nullptr };
int GameManager::lvlGeneral { 1 };
int GameManager::lvlMax { 1 };
int GameManager::respawnCount { 0 };
bool GameManager::testMode { false };
bool GameManager::isFirstEnter { true };
std::array<bool, 3> GameManager::isActiveRune { false, false, false };
bool GameManager::arena { false };
int GameManager::lvlArmor { 0 };
int GameManager::recordLvlArena { 1 };
int GameManager::curLvlArena { 0 };
bool GameManager::AutoLogin { false };

namespace {
// The periodic save lives on an object of its own that survives scene changes: the save must
// go on after the first manager's scene is gone, for the whole process.
class PeriodicSave final : public Component {
public:
    void Begin()
    {
        InvokeRepeating([] { GameGPS::Save(); }, GameManager::FirstSaveDelay, GameManager::SavePeriod);
    }
};

// Set from a return to the hub until the next game manager starts: a second press of the
// collect button while the cloud upload runs must not credit the ledger twice.
bool hubReturnPending = false;

Ref<PeriodicSave>& SaveTimer()
{
    static Ref<PeriodicSave> timer;
    return timer;
}

const bool registered = ProcessState::Register("GameManager", [] {
    GameManager::instance = nullptr;
    GameManager::lvlGeneral = 1;
    GameManager::lvlMax = 1;
    GameManager::respawnCount = 0;
    GameManager::testMode = false;
    GameManager::isFirstEnter = true;
    GameManager::isActiveRune = { false, false, false };
    GameManager::arena = false;
    GameManager::lvlArmor = 0;
    GameManager::recordLvlArena = 1;
    GameManager::curLvlArena = 0;
    GameManager::AutoLogin = false;
    SaveTimer() = nullptr;
    hubReturnPending = false;
});

void StartPeriodicSave()
{
    if (SaveTimer())
        return;
    GameObject* holder = GameObject::Create("PeriodicSave");
    DontDestroyOnLoad(holder);
    auto* timer = holder->AddComponent<PeriodicSave>();
    timer->Begin();
    SaveTimer() = timer;
}

const char* const CloudSaveFailedText = "Cloud save failed. Your rewards are saved on this device.";

void PlayHubMusic()
{
    if (SoundManager::_internal)
        SoundManager::_internal->PlayMusic();
}
}

void GameManager::Awake()
{
    hubReturnPending = false;
    // The first manager is destroyed with its scene; the scene's own manager stands in for it.
    if (!instance)
        instance = this;
    if (isFirstEnter) {
        Time::SetTargetFrameRate(60);
        instance = this;
        lvlGeneral = GameGPS::GetInt("lvlGeneral", lvlGeneral);
        lvlMax = GameGPS::GetInt("lvlMax", lvlMax);
        recordLvlArena = GameGPS::GetInt("recordLvlArena", recordLvlArena);
        StartPeriodicSave();
        isFirstEnter = false;
        PlayHubMusic();
    }
    if (!AutoLogin) {
        PlayerDataModel::GetInstance().AutoLogin();
        AutoLogin = true;
    }
}

void GameManager::OnDestroy()
{
    if (instance == this)
        instance = nullptr;
}

void GameManager::SaveGame()
{
    GameGPS::Save();
}

void GameManager::Respawn()
{
    // One respawn per arena run, three per normal stage.
    if (arena ? respawnCount > 0 : respawnCount > 2)
        return;
    playerPrefab.Instantiate(CombatUnit::deathCoord, 0);
    CombatUnit::notBattleTimer = 2;
    if (InventoryShop::_internal)
        InventoryShop::_internal->StartEquip();
    if (CharacterControls::instance)
        CharacterControls::instance->GetPanelLose(false);
    ActiveSpellManager::isInAction = false;
    ++respawnCount;
    if (arena)
        CombatUnit::afterResp = true;
}

void GameManager::StartBattle(bool isArena)
{
    arena = isArena;
    if (!isArena) {
        ProbabilityArmor::lvlFinal = 0;
        ItemList::Clear();
        // The runes picked for this stage were taken from the balances in memory only; storing
        // the balances now makes that permanent.
        for (int id = 0; id < 3; ++id)
            Currency::PlusRune(id, 0, true);
    }
    CombatUnit::notBattleTimer = 2;
    PortalScript::isInPortal = false;
    respawnCount = 0;
    if (isArena) {
        if (InventoryShop::_internal)
            InventoryShop::_internal->StartEquip();
        ActiveSpellManager::isInAction = false;
    }
    LoadManager::NameScene = "SampleScene";
    SceneManager::LoadScene("Loading");
    if (SoundManager::_internal)
        SoundManager::_internal->PlayMusicBattle();
}

void GameManager::ExitBattle()
{
    if (arena)
        CollectEndExitArena();
    else
        LoadSceneHub(false);
}

void GameManager::CreditLedger(bool arenaLevels)
{
    for (size_t i = 0; i < ItemList::itemType.size() && i < ItemList::itemRarity.size(); ++i) {
        if (arenaLevels && i < ItemList::itemLvl.size())
            lvlArmor = ItemList::itemLvl[i];
        ProbabilityArmor::ArmorAsReward(ItemList::itemType[i], ItemList::itemRarity[i], false);
    }
    if (!ItemList::itemLvl.empty())
        UIScript::isNotifInventory = true;
}

void GameManager::LoadSceneHub(bool complete)
{
    if (hubReturnPending) {
        Log::Warn("GameManager: the return to the hub is already under way");
        return;
    }
    hubReturnPending = true;
    isActiveRune = { false, false, false };
    if (complete) {
        CreditLedger(false);
        Currency::PlusGold(ItemList::goldList);
        Currency::PlusSpare(ItemList::sparePartsList);
        Currency::PlusRuneUpgrade(ItemList::runeUpgradeList);
        if (lvlMax == lvlGeneral)
            ++lvlMax;
    }
    GameGPS::SetInt("lvlGeneral", lvlGeneral);
    GameGPS::SetInt("lvlMax", lvlMax);
    LoadManager::NameScene = "Hub";
    PlayHubMusic();
    if (!complete) {
        SceneManager::LoadScene("Loading");
        return;
    }
    // The rewards are credited and saved already, so a cloud upload that fails or never answers
    // must not keep the player in the stage: after the timeout the hub loads anyway and the
    // alert line says so. Whichever comes first wins; the other does nothing.
    auto settled = std::make_shared<bool>(false);
    float deadline = Time::realtimeSinceStartup() + CloudUploadTimeout;
    auto watchdog = std::make_shared<World::HookId>(0);
    *watchdog = World::Get().AddFrameHook([settled, deadline, watchdog] {
        if (*settled) {
            World::Get().RemoveFrameHook(*watchdog);
            return;
        }
        if (Time::realtimeSinceStartup() < deadline)
            return;
        *settled = true;
        World::Get().RemoveFrameHook(*watchdog);
        Log::Warn("GameManager: the cloud save got no answer within {} s; returning to the hub",
            CloudUploadTimeout);
        if (UIScript::instance)
            UIScript::instance->TextAllert(CloudSaveFailedText);
        SceneManager::LoadScene("Loading");
    });
    PlayerDataModel::GetInstance().SaveData([settled] {
        if (*settled)
            return;
        *settled = true;
        SceneManager::LoadScene("Loading");
    });
}

void GameManager::CollectEndExitArena()
{
    if (hubReturnPending) {
        Log::Warn("GameManager: the return to the hub is already under way");
        return;
    }
    hubReturnPending = true;
    CreditLedger(true);
    Currency::PlusGold(ItemList::goldList);
    Currency::PlusRuneUpgrade(ItemList::runeUpgradeList);
    arena = false;
    ItemList::Clear();
    GameGPS::SetFloat("curHealthArena", 0);
    LoadManager::NameScene = "Hub";
    SceneManager::LoadScene("Loading");
}

void GameManager::ArmorFinal()
{
    ProbabilityArmor::FinalReward(lvlGeneral);
}

int GameManager::GetMinLength(int lvl)
{
    if (lvl < 10)
        return 3;
    if (lvl < 100)
        return 4;
    return 5;
}

std::string GameManager::GetNameScene()
{
    return SceneManager::ActiveSceneName();
}
