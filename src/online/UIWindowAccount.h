#pragma once

#include "platform/Component.h"

#include <string>

class Button;
class GameObject;
class InputField;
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

    static const std::string emailPattern;
    // An address longer than this is no address (RFC 5321), and the pattern is not run on it.
    static constexpr size_t MaxEmailLength = 254;

    static constexpr const char* InvalidEmailSignUp = "please enter a valid email address";
    static constexpr const char* InvalidEmailSignIn = "please enter a valid email address.";
    static constexpr const char* ConsentMissing = "please agree to the Terms and conditions and Privacy Policy.";

    void OnEnable() override;
    void OnDisable() override;

    void OpenPanel();
    void CloseOnclick();
    void BtnSignUpOnclick();
    void BtnLoginOnclick();
    void SignUpByServiceOnclick();
    void LoginByServiceOnclick();
    static bool CheckUserData(const std::string& email);
    void UserProtocolOnclick();
    void PrivacyPolicyOnclick();
    void LogAccountSuccess();

    // The publisher's site: its own setting, or the server's address when that is empty.
    static std::string SiteAddress();

private:
    // The address and password as typed, once both checks pass; false after showing why not.
    bool ReadForm(const char* invalidEmailText, std::string& email, std::string& passwd);
};
