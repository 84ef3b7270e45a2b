#include "ads/AskForAds.h"

#include "ads/AdsManager.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/ProcessState.h"

AskForAds* AskForAds::instance { nullptr };

namespace {
const bool registered = ProcessState::Register("AskForAds", [] { AskForAds::instance = nullptr; });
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
