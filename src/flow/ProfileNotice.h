#pragma once

#include "platform/Component.h"

#include <functional>
#include <string>

class GameObject;
class Text;

// What the player must know about their saved progress, on screen: a warning in the top bar for
// as long as saves do not reach the device's storage, the notice of a save file or profile that
// could not be read, and the choice between the account's cloud copy and this device's progress
// when a sign-in brings a copy that the device's progress cannot be compared with.
class ProfileNotice : public Component {
public:
    static constexpr const char* WarningPrefix = "Progress is not being saved: ";
    static constexpr const char* HeldCloudText = "Cloud copy paused until you sign in again";
    static constexpr const char* HeldCloudTapText
        = "Cloud copy paused until you sign in again: tap to sign in";

    // Widgets set in the scene; the panel and its buttons are the hub's only.
    // The top bar's warning: the line that shows and hides, and its text.
    GameObject* warningLine { nullptr };
    Text* warning { nullptr };
    GameObject* panel { nullptr };
    Text* panelText { nullptr };
    GameObject* okButton { nullptr };
    GameObject* useCloudButton { nullptr };
    GameObject* keepButton { nullptr };

    void Update() override;

    // The panel's buttons.
    void Dismiss();
    // A tap on the top bar's line: while the cloud copy waits for a sign-in it opens the
    // account window through the scene's handler.
    void LineTapped();
    std::function<void()> openAccountWindow;
    void UseCloudCopy();
    void KeepThisDevice();

    // The top bar's line for the current state; empty when there is nothing to say.
    static std::string WarningText(bool canSignIn = false);
    static std::string OfferText();

private:
    void Show(GameObject* o, bool on);
};
