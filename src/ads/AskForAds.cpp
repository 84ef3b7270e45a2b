/*
 * Runs the question put to the player before a rewarded video. OpenOffer holds the rune-upgrade
 * amount, writes it on the panel and selects the reward; Show then hides the panel and starts the
 * video, while Decline hides it and releases the hold. Start has to run first, because it looks up
 * the ads manager that Show needs.
 */
#include "ads/AskForAds.h"

#include "ads/AdsManager.h"
#include "ads/AdsOnScene.h"
#include "core/SpriteCollector.h"
#include "core/UIScript.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/ProcessState.h"
#include "platform/UI.h"

AskForAds::Statics AskForAds::statics;
const bool AskForAds::resetRegistered = ProcessState::Register("AskForAds", [] { statics = {}; });

void AskForAds::Start()
{
    if (GameObject* manager = GameObject::Find("Manager"))
        AM = manager->GetComponent<AdsManager>();
    instance = this;
    if (Panel)
        Panel->SetActive(false);
}

void AskForAds::OnDestroy()
{
    // A newer panel may have registered itself already; its pointer must survive this one's end.
    if (instance == this)
        instance = nullptr;
}

void AskForAds::Show()
{
    if (Panel)
        Panel->SetActive(false);
    if (!AM) {
        Log::Warn("AskForAds: no ads manager on \"Manager\"; the video is not shown");
        return;
    }
    AM->ShowRewardedVideo();
}

bool AskForAds::OpenOffer()
{
    // Holding comes before the text is written, so the failing path below has to release it again.
    const int amount = AdsOnScene::Hold(AdsOnScene::Runes);
    if (amount <= 0) {
        AdsOnScene::Release();
        Log::Warn("AskForAds: the rune-upgrade offer has no amount; no video is offered");
        UIScript::Alert(NothingOnOffer);
        return false;
    }
    if (textCount)
        textCount->text = std::to_string(amount) + OfferSuffix;
    if (Avatar && SpriteCollector::instance)
        Avatar->sprite = SpriteCollector::instance->spriteRuneUpgrade;
    // The video of this panel grants the offer it shows, whatever a free-chest video asked
    // for before.
    AdsManager::idRew = AdsManager::RuneUpgrades;
    if (Panel)
        Panel->SetActive(true);
    return true;
}

void AskForAds::Decline()
{
    if (Panel)
        Panel->SetActive(false);
    AdsOnScene::Release();
}
