#pragma once

#include "platform/Component.h"

#include <functional>
#include <string>

class Button;
class GameObject;
class InputField;
class Text;
class Toggle;

// The hub's sign-in and sign-up window. It checks the address's form and the consent to the
// terms, calls the account model, and on success reloads the hub so that the possibly replaced
// profile is read again.
class UIWindowAccount : public Component {
public:
    // Set in the scene.
    GameObject* panel { nullptr };
    InputField* InputEmail { nullptr };
    InputField* InputPasswd { nullptr };
    GameObject* SignGroup { nullptr };
    GameObject* LoginGroup { nullptr };
    Button* BtnSignUp { nullptr };
    Button* BtnConfitm { nullptr };
    Button* BtnCreat { nullptr };
    Button* BtnLogin { nullptr };
    Toggle* ToggleAgree { nullptr };
    // Optional: plays at once on a device account, without a form (see PlayNowOnclick).
    Button* BtnPlayNow { nullptr };
    // Optional: where the address of a page that no browser opened stays on show.
    Text* textPageAddress { nullptr };

    static const std::string emailPattern;
    // An address longer than this is no address (RFC 5321), and the pattern is not run on it.
    static constexpr size_t MaxEmailLength = 254;

    static constexpr const char* InvalidEmailSignUp = "please enter a valid email address";
    static constexpr const char* InvalidEmailSignIn = "please enter a valid email address.";
    static constexpr const char* ConsentMissing
        = "please agree to the Terms and conditions and Privacy Policy.";

    void OnEnable() override;
    void OnDisable() override;

    void OpenPanel();
    // Opens the window for something the player wanted to do that needs an account: `then`
    // runs once Play now has signed in. Signing in or up with an address reloads the hub
    // instead, as it reads the account's cloud copy.
    void OpenPanel(std::function<void()> then);
    void CloseOnclick();
    void BtnSignUpOnclick();
    void BtnLoginOnclick();
    void SignUpByServiceOnclick();
    void LoginByServiceOnclick();
    static bool CheckUserData(const std::string& email);
    void UserProtocolOnclick();
    void PrivacyPolicyOnclick();
    void LogAccountSuccess();
    // Registers and signs in a device account, then goes on with what opened the window
    // (or just closes it). A second press while the first is on its way is ignored.
    void PlayNowOnclick();
    // Seconds a sent Play now blocks another press when no answer comes.
    static constexpr float PlayNowPatience = 15;

    // The publisher's site: its own setting, or the server's address when that is empty.
    static std::string SiteAddress();

private:
    // The address and password as typed, once both checks pass; false after showing why not.
    bool ReadForm(const char* invalidEmailText, std::string& email, std::string& passwd);
    std::function<void()> afterPlayNow;
    float playNowSentAt { -1 };
};
