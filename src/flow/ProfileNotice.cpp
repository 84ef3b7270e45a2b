/*
 * Polls the save store on every frame and rewrites the widgets only where they differ. An offered
 * cloud copy takes the panel before a load notice does, and the held-copy warning stays silent
 * while an offer is open. The panel's button handlers change the store's state and leave the
 * widgets alone; the next Update redraws them. Adopting the cloud copy also reloads the hub.
 */
#include "flow/ProfileNotice.h"

#include "core/GameGPS.h"
#include "core/GameState.h"
#include "flow/LoadManager.h"
#include "online/PlayerDataModel.h"

#include "platform/GameObject.h"
#include "platform/SceneManager.h"
#include "platform/UI.h"

std::string ProfileNotice::WarningText(bool canSignIn)
{
    // The line holds one text, so a failing save outranks a paused cloud copy.
    std::string problem = GameGPS::SaveProblem();
    if (!problem.empty())
        return WarningPrefix + problem;
    // A held copy is worth a word only while an account would take uploads.
    if (GameGPS::cloudHold() != GameGPS::CloudHold::None && GameGPS::OfferedCopy().empty()
        && PlayerDataModel::GetInstance().IsLogin())
        return canSignIn ? HeldCloudTapText : HeldCloudText;
    return {};
}

std::string ProfileNotice::OfferText()
{
    const bool lost = GameGPS::cloudHold() == GameGPS::CloudHold::LostProfile;
    return "This account has a cloud copy of your progress (level " + std::to_string(GameGPS::OfferedLevel())
        + "). This device's progress "
        + (lost ? "was started anew after its saved progress could not be read"
                : "was not made on this account's copy, and its save time does not show which is newer")
        + ".\nKeep the cloud copy, or go on with this device's progress (level "
        + std::to_string(GameState::lvlMax) + ") and replace the cloud copy with it?";
}

void ProfileNotice::Show(GameObject* o, bool on)
{
    if (o && o->activeSelf() != on)
        o->SetActive(on);
}

void ProfileNotice::Update()
{
    if (warning) {
        std::string text = WarningText(openAccountWindow != nullptr);
        if (warning->text != text)
            warning->text = text;
        // Without a separate line object, the text's own object is shown and hidden.
        GameObject* line = warningLine ? warningLine : warning->gameObject();
        Show(line, !text.empty());
        // The line of a held copy is the way to sign in once the notice is gone.
        if (auto* picture = line->GetComponent<Image>())
            picture->raycastTarget = text == HeldCloudTapText;
    }
    if (!panel)
        return;
    const bool offer = !GameGPS::OfferedCopy().empty();
    const bool notice = !offer && !GameGPS::LoadNotice().empty();
    if (panelText) {
        std::string text = offer ? OfferText() : GameGPS::LoadNotice();
        if (panelText->text != text)
            panelText->text = text;
    }
    Show(okButton, notice);
    Show(useCloudButton, offer);
    Show(keepButton, offer);
    if (offer || notice) {
        if (!panel->activeSelf()) {
            panel->SetActive(true);
            // The last sibling is drawn over the others. Doing this only on opening keeps the
            // order from being changed each frame.
            panel->SetAsLastSibling();
        }
    } else {
        Show(panel, false);
    }
}

void ProfileNotice::Dismiss()
{
    GameGPS::DismissLoadNotice();
}

void ProfileNotice::LineTapped()
{
    if (GameGPS::cloudHold() != GameGPS::CloudHold::None && GameGPS::OfferedCopy().empty()
        && openAccountWindow)
        openAccountWindow();
}

void ProfileNotice::UseCloudCopy()
{
    // A failed adoption leaves the notice standing and reloads nothing.
    if (!GameGPS::AdoptOfferedCopy())
        return;
    GameGPS::DismissLoadNotice();
    // Levels, balances and the bag are read again from the adopted store, as after a sign-in.
    GameState::isFirstEnter = true;
    LoadManager::NameScene = "Hub";
    SceneManager::LoadScene("Loading");
}

void ProfileNotice::KeepThisDevice()
{
    GameGPS::KeepThisDevicesProgress();
    // A load notice waiting behind the offer would take over the panel once the offer is gone, so
    // both are settled by one press.
    GameGPS::DismissLoadNotice();
}
