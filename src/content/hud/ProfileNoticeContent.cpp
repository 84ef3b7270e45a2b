// The saved-progress notices of the hub and the battle: the warning line in the top bar while
// saves do not reach the device, and in the hub the panel that tells of a save file that could
// not be read and offers the account's cloud copy. The panel has a canvas of its own over the
// tutorial's, since a player must be able to answer it whatever else is shown.
#include "content/Content.h"
#include "content/Scenes.h"
#include "content/UIBuild.h"
#include "core/ProfileNotice.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/SceneManager.h"

namespace {
void Build()
{
    using UIBuild::Layout;
    GameObject* holder = GameObject::Create("ProfileNotice");
    auto* notice = holder->AddComponent<ProfileNotice>();

    if (GameObject* bar = UIBuild::SceneCanvas()->FindChild("TopBar")) {
        GameObject* strip = UIBuild::Panel(bar, "SaveWarning", Layout::Anchored(0.5f, 0, 250, -30, 1100, 56),
            { 0.35f, 0.02f, 0.02f, 0.85f });
        strip->GetComponent<Image>()->raycastTarget = false;
        notice->warning = UIBuild::Label(
            strip, "Text", Layout::Fill(8), "", 30, TextAnchor::MiddleCenter, { 1, 0.86f, 0.8f, 1 });
        notice->warning->raycastTarget = false;
        notice->warningLine = strip;
        strip->SetActive(false);
    } else {
        Log::Warn("ProfileNotice: no TopBar in scene {}; a failed save has no warning line",
            SceneManager::ActiveSceneName());
    }
    if (SceneManager::ActiveSceneName() != Scenes::Hub)
        return;

    GameObject* canvas = GameObject::Create("ProfileNoticeCanvas");
    canvas->AddComponent<Canvas>()->sortingOrder = 20;
    canvas->AddComponent<RectTransform>()->Stretch();
    GameObject* panel = UIBuild::Panel(canvas, "ProfileNoticePanel", Layout::At(0, 0, 1240, 560));
    notice->panel = panel;
    notice->panelText = UIBuild::Label(panel, "Text", Layout::Anchored(0.5f, 1, 0, -200, 1140, 340), "", 34);
    notice->okButton = UIBuild::MakeButton(
        panel, "BtnNoticeOk", Layout::Anchored(0.5f, 0, 0, 90, 300, 100), "OK", [notice] {
            notice->Dismiss();
        })->gameObject();
    notice->useCloudButton = UIBuild::MakeButton(panel, "BtnUseCloudCopy",
        Layout::Anchored(0.5f, 0, -300, 90, 520, 100), "Use the cloud copy", [notice] {
            notice->UseCloudCopy();
        })->gameObject();
    notice->keepButton = UIBuild::MakeButton(panel, "BtnKeepThisDevice",
        Layout::Anchored(0.5f, 0, 300, 90, 520, 100), "Keep this device's", [notice] {
            notice->KeepThisDevice();
        })->gameObject();
    panel->SetActive(false);
}

const bool added = Content::Add(910, "hud.profile-notice", [] {
    SceneManager::AddBuilderStep(Scenes::Hub, Build);
    SceneManager::AddBuilderStep(Scenes::SampleScene, Build);
});
}
