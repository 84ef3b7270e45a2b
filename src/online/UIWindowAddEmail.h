#pragma once

#include "platform/Component.h"

#include <functional>
#include <string>

class Button;
class GameObject;
class InputField;

// The settings panel's window in which a device account takes an e-mail address and password
// of the player's own, so that it can be signed in to from another device or after a sign-out.
// The address is checked as the sign-up form checks it; the server checks the rest.
class UIWindowAddEmail : public Component {
public:
    // Set in the scene.
    GameObject* panel { nullptr };
    InputField* InputEmail { nullptr };
    InputField* InputPasswd { nullptr };
    Button* BtnSave { nullptr };
    // Runs after the account took the new address (the settings panel shows it).
    std::function<void()> onSaved;

    static constexpr const char* Saved = "Your account now signs in with ";

    void OpenPanel();
    void CloseOnclick();
    // Sends the change; a second press while one is on its way (for up to Patience seconds
    // without an answer) is ignored.
    void SaveOnclick();
    static constexpr float Patience = 15;

private:
    float sentAt { -1 };
};
