#include "ads/AskForAds.h"

#include "ads/AdsManager.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/ProcessState.h"

AskForAds::Statics AskForAds::statics;
const bool AskForAds::resetRegistered = ProcessState::Register("AskForAds", [] { statics = {}; });

namespace {
}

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
