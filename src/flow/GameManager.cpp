#include "flow/GameManager.h"

#include "combat/ActiveSpellManager.h"
#include "combat/CombatUnit.h"
#include "core/Currency.h"
#include "core/GameGPS.h"
#include "core/GameState.h"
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

// The flow's own process-wide state, put back by a restart with the game manager's fields.
struct FlowState {
    // Set from a return to the hub until the next game manager starts: a second press of the
    // collect button while the cloud upload runs must not credit the ledger twice.
    bool hubReturnPending { false };
    Ref<PeriodicSave> saveTimer;
};

FlowState& Flow()
{
    static FlowState state;
    return state;
}

void StartPeriodicSave()
{
    if (Flow().saveTimer)
        return;
    GameObject* holder = GameObject::Create("PeriodicSave");
    DontDestroyOnLoad(holder);
    auto* timer = holder->AddComponent<PeriodicSave>();
    timer->Begin();
    Flow().saveTimer = timer;
}

const char* const CloudSaveFailedText = "Cloud save failed. Your rewards are saved on this device.";

void PlayHubMusic()
{
    if (SoundManager::_internal)
        SoundManager::_internal->PlayMusic();
}
}

GameManager::Statics GameManager::statics;
const bool GameManager::resetRegistered = ProcessState::Register("GameManager", [] {
    statics = {};
    Flow() = {};
});

void GameManager::Awake()
{
    Flow().hubReturnPending = false;
    // The first manager is destroyed with its scene; the scene's own manager stands in for it.
    if (!instance)
        instance = this;
    if (GameState::isFirstEnter) {
        Time::SetTargetFrameRate(60);
        instance = this;
        GameState::lvlGeneral = GameGPS::GetInt("lvlGeneral", GameState::lvlGeneral);
        GameState::lvlMax = GameGPS::GetInt("lvlMax", GameState::lvlMax);
        GameState::recordLvlArena = GameGPS::GetInt("recordLvlArena", GameState::recordLvlArena);
        StartPeriodicSave();
        GameState::isFirstEnter = false;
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
    if (GameState::arena ? GameState::respawnCount > 0 : GameState::respawnCount > 2)
        return;
    playerPrefab.Instantiate(CombatUnit::deathCoord, 0);
    CombatUnit::notBattleTimer = 2;
    if (InventoryShop::_internal)
        InventoryShop::_internal->StartEquip();
    if (CharacterControls::instance)
        CharacterControls::instance->GetPanelLose(false);
    ActiveSpellManager::isInAction = false;
    ++GameState::respawnCount;
    if (GameState::arena)
        CombatUnit::afterResp = true;
}

void GameManager::StartBattle(bool isArena)
{
    GameState::arena = isArena;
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
    GameState::respawnCount = 0;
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
    if (GameState::arena)
        CollectEndExitArena();
    else
        LoadSceneHub(false);
}

void GameManager::CreditLedger(bool arenaLevels)
{
    for (size_t i = 0; i < ItemList::itemType.size() && i < ItemList::itemRarity.size(); ++i) {
        if (arenaLevels && i < ItemList::itemLvl.size())
            GameState::lvlArmor = ItemList::itemLvl[i];
        ProbabilityArmor::ArmorAsReward(ItemList::itemType[i], ItemList::itemRarity[i], false);
    }
    if (!ItemList::itemLvl.empty())
        UIScript::isNotifInventory = true;
}

void GameManager::LoadSceneHub(bool complete)
{
    if (Flow().hubReturnPending) {
        Log::Warn("GameManager: the return to the hub is already under way");
        return;
    }
    Flow().hubReturnPending = true;
    GameState::isActiveRune = { false, false, false };
    if (complete) {
        CreditLedger(false);
        Currency::PlusGold(ItemList::goldList);
        Currency::PlusSpare(ItemList::sparePartsList);
        Currency::PlusRuneUpgrade(ItemList::runeUpgradeList);
        if (GameState::lvlMax == GameState::lvlGeneral)
            ++GameState::lvlMax;
    }
    GameGPS::SetInt("lvlGeneral", GameState::lvlGeneral);
    GameGPS::SetInt("lvlMax", GameState::lvlMax);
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
        UIScript::Alert(CloudSaveFailedText);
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
    if (Flow().hubReturnPending) {
        Log::Warn("GameManager: the return to the hub is already under way");
        return;
    }
    Flow().hubReturnPending = true;
    CreditLedger(true);
    Currency::PlusGold(ItemList::goldList);
    Currency::PlusRuneUpgrade(ItemList::runeUpgradeList);
    GameState::arena = false;
    ItemList::Clear();
    GameGPS::SetFloat("curHealthArena", 0);
    LoadManager::NameScene = "Hub";
    SceneManager::LoadScene("Loading");
}
