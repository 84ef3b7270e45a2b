/*
 * Connects the platform's rewarded videos to the game's rewards. Awake hands this object to the
 * ads service as its listener and asks for the first video; ShowRewardedVideo starts a showing,
 * and the outcome comes back through OnShowComplete. What is paid depends on shared state read at
 * that moment: idRew selects the kind, and the amounts are those AdsOnScene holds. Code that
 * starts a showing therefore has to set idRew first and leave it alone until the showing ends.
 */
#include "ads/AdsManager.h"

#include "ads/AdsOnScene.h"
#include "ads/Shop.h"
#include "core/Currency.h"
#include "core/GameGPS.h"
#include "core/SpriteCollector.h"
#include "flow/GameManager.h"
#include "items/Inventory.h"
#include "items/PanelNewItem.h"
#include "progression/Quests.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Platform.h"
#include "platform/ProcessState.h"
#include "platform/Settings.h"

AdsManager::Statics AdsManager::statics;
// The reset assigns into the existing object, so the references instance and idRew declared in the
// class stay bound to it and read null and 0 afterwards.
const bool AdsManager::resetRegistered = ProcessState::Register("AdsManager", [] { statics = {}; });

namespace {
// The pickup pictures of the reward panel: [1] potion, [2] gold, [3] gems.
Sprite Pickup(int index)
{
    // Without a sprite collector the panel gets an empty picture, and the reward is still granted.
    if (!SpriteCollector::instance)
        return {};
    return SpriteCollector::At(SpriteCollector::instance->spritesForHits, index, "spritesForHits");
}

Sprite RuneUpgradePicture()
{
    return SpriteCollector::instance ? SpriteCollector::instance->spriteRuneUpgrade : Sprite {};
}
}

AdsManager::AdsManager()
    : gameId(Settings::Current().adsGameId)
    , testMode(Settings::Current().adsTestMode)
{
}

void AdsManager::Awake()
{
    // The neighbours and instance are set before the check for an ads service, so other code can
    // reach this component in a build without ads.
    _AdsOnScene = GetComponent<AdsOnScene>();
    instance = this;
    if (GameObject* manager = GameObject::Find("Manager"))
        GM = manager->GetComponent<GameManager>();
    if (!Platform::HasAds()) {
        Log::Warn("AdsManager: this build has no rewarded-video service");
        return;
    }
    Platform::Ads().Initialize(gameId, testMode, this);
    LoadAd();
}

// The service was given a pointer to this object, so it must forget it before the object goes.
// instance is cleared only if it is still this one; a later manager may already have replaced it.
void AdsManager::OnDestroy()
{
    if (Platform::HasAds())
        Platform::Ads().Forget(this);
    if (instance == this)
        instance = nullptr;
}

void AdsManager::LoadAd()
{
    Log::Info("Loading Ad: {}", RewardID);
    if (Platform::HasAds())
        Platform::Ads().Load(RewardID, this);
}

void AdsManager::ShowRewardedVideo()
{
    if (!Platform::HasAds()) {
        Log::Warn("AdsManager: no rewarded-video service to show {}", RewardID);
        return;
    }
    Platform::Ads().Show(RewardID, this);
}

void AdsManager::OnInitializationComplete()
{
    Log::Info("AdsManager: ads initialization complete.");
}

void AdsManager::OnInitializationFailed(const std::string& error, const std::string& message)
{
    Log::Warn("AdsManager: ads initialization failed: {} - {}", error, message);
}

void AdsManager::OnShowComplete(const std::string& placementId, ShowResult result)
{
    if (placementId != RewardID)
        return;
    if (result != ShowResult::Completed) {
        // A video not watched to the end grants nothing; the offer it showed runs on.
        AdsOnScene::Release();
        return;
    }
    // The grant comes before the release, while the held offer still keeps its amount from being
    // set to 0. The save comes after the grant and the quest count so that it can include both.
    Grant(idRew);
    AdsOnScene::Release();
    // Every video watched to the end counts for the quest, whatever it granted.
    Quests::CountEvent(Quests::AdViews);
    GameGPS::Save();
    if (Platform::HasAds())
        Platform::Ads().Load(RewardID, this);
}

// Pays one reward of the given kind. The amounts are read through the class, so they are paid even
// if this object has no AdsOnScene; only the timer change needs one. A timer set to Expired drops
// below it at the next frame with time passing, and RunDown then draws a new wait.
void AdsManager::Grant(int kind)
{
    switch (kind) {
    case RuneUpgrades:
        Currency::PlusRuneUpgrade(AdsOnScene::rewardRunes);
        if (_AdsOnScene)
            _AdsOnScene->timerRunes = AdsOnScene::Expired;
        PanelNewItem::Show("X" + std::to_string(AdsOnScene::rewardRunes), RuneUpgradePicture());
        break;
    case Gems:
        Currency::PlusGems(AdsOnScene::rewardGems);
        PanelNewItem::Show("X" + std::to_string(AdsOnScene::rewardGems), Pickup(3));
        if (_AdsOnScene)
            _AdsOnScene->timerGems = AdsOnScene::Expired;
        break;
    case Gold:
        Currency::PlusGold(AdsOnScene::rewardGold);
        // The gold amount is a float: std::to_string would show 55 as 55.000000.
        PanelNewItem::Show(fmt::format("X{}", AdsOnScene::rewardGold), Pickup(2));
        if (_AdsOnScene)
            _AdsOnScene->timerGold = AdsOnScene::Expired;
        break;
    case Potions:
        Inventory::AddItem("HealthPotion", AdsOnScene::rewardPotion);
        PanelNewItem::Show("X" + std::to_string(AdsOnScene::rewardPotion), Pickup(1));
        if (_AdsOnScene)
            _AdsOnScene->timerPotion = AdsOnScene::Expired;
        break;
    case Respawn:
        if (GM)
            GM->Respawn();
        else
            Log::Warn("AdsManager: no game manager to respawn the player");
        break;
    case FreeChest:
        if (Shop::instance)
            Shop::instance->AdChest();
        else
            Log::Warn("AdsManager: no gem shop in this scene for the free chest");
        break;
    default:
        Log::Warn("AdsManager: no reward of kind {}", kind);
        break;
    }
}
