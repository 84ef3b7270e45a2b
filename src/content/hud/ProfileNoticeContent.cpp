/*
 * Creates the ProfileNotice component and the widgets it works with: a warning strip under the top
 * bar and, in the hub, a panel with answer buttons. The widgets are stored in the component's
 * fields, and the panel's buttons call back into it. The top bar must be built first; without it
 * the strip is left out and the rest is still built.
 */
#include "content/hud/ProfileNoticeContent.h"

#include "content/UIBuild.h"
#include "core/Scenes.h"
#include "flow/ProfileNotice.h"
#include "online/UIWindowAccount.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/SceneManager.h"

void ProfileNoticeContent::Build()
{
    using UIBuild::Layout;
    // The component sits on an object of its own, which stays active while the strip and the panel
    // are hidden.
    GameObject* holder = GameObject::Create("ProfileNotice");
    auto* notice = holder->AddComponent<ProfileNotice>();

    const bool hub = SceneManager::ActiveSceneName() == Scenes::Hub;
    if (GameObject* bar = UIBuild::SceneCanvas()->FindChild("TopBar")) {
        // In the hub a strip just below the bar, clear of its buttons; in a battle, whose own
        // controls fill the top of the screen, a block under the Leave and Loot buttons.
        const Layout at = hub ? Layout::Anchored(0.5f, 0, -150, -40, 800, 36)
                              : Layout::Anchored(0, 1, 135, -190, 480, 120);
        GameObject* strip = UIBuild::Panel(bar, "SaveWarning", at, { 0.35f, 0.02f, 0.02f, 0.85f });
        strip->GetComponent<Image>()->raycastTarget = false;
        notice->warning = UIBuild::Label(strip, "Text", Layout::Fill(8), "", 26,
            hub ? TextAnchor::MiddleCenter : TextAnchor::MiddleLeft, { 1, 0.86f, 0.8f, 1 });
        notice->warning->raycastTarget = false;
        notice->warningLine = strip;
        strip->AddComponent<Button>()->onClick.AddListener([notice] { notice->LineTapped(); });
        strip->SetActive(false);
    } else {
        Log::Warn("ProfileNotice: no TopBar in scene {}; a failed save has no warning line",
            SceneManager::ActiveSceneName());
    }
    // Outside the hub the panel, its buttons and openAccountWindow stay unset.
    if (!hub)
        return;

    // A canvas of its own over the tour's, since a player must be able to answer the panel
    // whatever else is shown.
    GameObject* canvas = GameObject::Create("ProfileNoticeCanvas");
    canvas->AddComponent<Canvas>()->sortingOrder = 20;
    canvas->AddComponent<RectTransform>()->Stretch();
    GameObject* panel = UIBuild::Panel(canvas, "ProfileNoticePanel", Layout::At(0, 0, 1240, 560));
    notice->panel = panel;
    UIBuild::Label(panel, "Title", Layout::Anchored(0.5f, 1, 0, -30, 1140, 60), "Your saved progress", 40);
    notice->panelText = UIBuild::Label(panel, "Text", Layout::Anchored(0.5f, 1, 0, -110, 1140, 260), "", 32);
    // OK spans -150 to 150 around the centre, while the two buttons below span -560 to -40 and 40
    // to 560. They overlap, so OK and the pair are alternatives; the objects are stored so that
    // each can be shown or hidden.
    notice->okButton = UIBuild::MakeButton(
        panel, "BtnNoticeOk", Layout::Anchored(0.5f, 0, 0, 50, 300, 100), "OK", [notice] {
            notice->Dismiss();
        })->gameObject();
    // The handlers hold a plain pointer to the component, so its object must live as long as these
    // buttons.
    notice->useCloudButton = UIBuild::MakeButton(panel, "BtnUseCloudCopy",
        Layout::Anchored(0.5f, 0, -300, 50, 520, 100), "Use the cloud copy", [notice] {
            notice->UseCloudCopy();
        })->gameObject();
    notice->keepButton = UIBuild::MakeButton(panel, "BtnKeepThisDevice",
        Layout::Anchored(0.5f, 0, 300, 50, 520, 100), "Keep this device's progress", [notice] {
            notice->KeepThisDevice();
        })->gameObject();
    // The window is looked up at the time of the call, so it may be built after this step. The
    // true argument includes inactive objects, since a closed window is hidden.
    notice->openAccountWindow = [] {
        if (UIWindowAccount* window = GameObject::FindObjectOfType<UIWindowAccount>(true))
            window->OpenPanel();
        else
            Log::Warn("ProfileNotice: no account window in this scene to sign in with");
    };
    // Hidden once all its fields are wired, so the player sees nothing until the panel is
    // activated.
    panel->SetActive(false);
}
