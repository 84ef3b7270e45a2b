/*
 * Runs the account window's three ways in: signing up, signing in with an address, and playing at
 * once on a device account. The two form routes pass ReadForm, call the account model and finish
 * in LogAccountSuccess, which loads the Loading scene. Play now skips the form and, instead of
 * loading a scene, closes the window and runs the continuation stored by OpenPanel. Answers arrive
 * through callbacks, and those that touch the window test a Ref first because it may be gone by
 * then.
 */
#include "online/UIWindowAccount.h"

#include "core/GameState.h"
#include "core/UIScript.h"
#include "online/PlayerDataModel.h"
#include "online/WebPage.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Platform.h"
#include "platform/SceneManager.h"
#include "platform/Settings.h"
#include "platform/Time.h"
#include "platform/UI.h"

#include <regex>

const std::string UIWindowAccount::emailPattern = R"(^[^@\s]+@[^@\s]+\.[^@\s]+$)";

void UIWindowAccount::OnEnable()
{
    // BtnSignUp and BtnConfitm submit the form, while BtnLogin and BtnCreat only switch between
    // the two groups.
    if (BtnSignUp)
        BtnSignUp->onClick.AddListener([this] { SignUpByServiceOnclick(); });
    if (BtnLogin)
        BtnLogin->onClick.AddListener([this] { BtnLoginOnclick(); });
    if (BtnConfitm)
        BtnConfitm->onClick.AddListener([this] { LoginByServiceOnclick(); });
    if (BtnCreat)
        BtnCreat->onClick.AddListener([this] { BtnSignUpOnclick(); });
    if (BtnPlayNow)
        BtnPlayNow->onClick.AddListener([this] { PlayNowOnclick(); });
}

void UIWindowAccount::OnDisable()
{
    for (Button* button : { BtnSignUp, BtnLogin, BtnConfitm, BtnCreat, BtnPlayNow })
        if (button)
            button->onClick.RemoveAllListeners();
}

// Drops a continuation left from an earlier opening that was closed without Play now, so it cannot
// run for this one.
void UIWindowAccount::OpenPanel()
{
    afterPlayNow = {};
    if (panel)
        panel->SetActive(true);
}

// The plain OpenPanel clears the continuation, so it must be called before the new one is stored.
void UIWindowAccount::OpenPanel(std::function<void()> then)
{
    OpenPanel();
    afterPlayNow = std::move(then);
}

void UIWindowAccount::PlayNowOnclick()
{
    const float now = Time::realtimeSinceStartup();
    // A negative time means no request is under way. One sent at second 100 blocks presses until
    // second 115; after that a new request may go out even if the first is still unanswered.
    if (playNowSentAt >= 0 && now - playNowSentAt < PlayNowPatience)
        return;
    playNowSentAt = now;
    Ref<UIWindowAccount> self(this);
    PlayerDataModel::GetInstance().RegisterDevice(
        [self] {
            // Comes before the test of self because the goods list belongs to the account model
            // and is wanted even when the window is gone.
            if (PlayerDataModel::HasWebStore())
                PlayerDataModel::GetInstance().GetShopList({});
            if (!self)
                return;
            self->playNowSentAt = -1;
            // A new account has no cloud copy to read, so the hub need not load again.
            auto then = std::move(self->afterPlayNow);
            // Emptied before the continuation runs, so if that opens this window again with a new
            // continuation, the new one is not wiped.
            self->afterPlayNow = {};
            if (self->panel)
                self->panel->SetActive(false);
            if (then)
                then();
        },
        [self](const std::string& msg) {
            // Lifts the block at once, so the player can retry without waiting out the patience
            // time.
            if (self)
                self->playNowSentAt = -1;
            UIScript::Alert(msg);
        });
}

void UIWindowAccount::CloseOnclick()
{
    if (panel)
        panel->SetActive(false);
}

void UIWindowAccount::BtnSignUpOnclick()
{
    if (SignGroup)
        SignGroup->SetActive(true);
    if (LoginGroup)
        LoginGroup->SetActive(false);
}

void UIWindowAccount::BtnLoginOnclick()
{
    if (SignGroup)
        SignGroup->SetActive(false);
    if (LoginGroup)
        LoginGroup->SetActive(true);
}

bool UIWindowAccount::CheckUserData(const std::string& email)
{
    if (email.empty() || email.size() > MaxEmailLength)
        return false;
    // Built once, on the first address that passes the length test, and then reused.
    static const std::regex pattern(emailPattern);
    return std::regex_match(email, pattern);
}

// The address is checked before the consent, so when both fail only the address message appears. A
// toggle that is not set in the scene counts as no consent. Both strings are filled in even when
// the result is false.
bool UIWindowAccount::ReadForm(const char* invalidEmailText, std::string& email, std::string& passwd)
{
    email = InputEmail ? InputEmail->text() : std::string();
    passwd = InputPasswd ? InputPasswd->text() : std::string();
    if (!CheckUserData(email)) {
        UIScript::Alert(invalidEmailText);
        return false;
    }
    if (!ToggleAgree || !ToggleAgree->isOn) {
        UIScript::Alert(ConsentMissing);
        return false;
    }
    return true;
}

void UIWindowAccount::SignUpByServiceOnclick()
{
    std::string email, passwd;
    if (!ReadForm(InvalidEmailSignUp, email, passwd))
        return;
    Ref<UIWindowAccount> self(this);
    PlayerDataModel::GetInstance().UserRegister(
        email, passwd,
        [self] {
            if (self)
                self->LogAccountSuccess();
            if (PlayerDataModel::HasWebStore())
                PlayerDataModel::GetInstance().GetShopList({});
        },
        [](const std::string& msg) { UIScript::Alert(msg); });
}

void UIWindowAccount::LoginByServiceOnclick()
{
    std::string email, passwd;
    if (!ReadForm(InvalidEmailSignIn, email, passwd))
        return;
    Ref<UIWindowAccount> self(this);
    PlayerDataModel::GetInstance().UserLogin(
        email, passwd,
        [self] {
            // The reload waits for this answer, so the scene does not change while the request is
            // still running. The two amounts are not needed here.
            PlayerDataModel::GetInstance().GetShopInfo([self](int, int) {
                if (self)
                    self->LogAccountSuccess();
            });
            if (PlayerDataModel::HasWebStore())
                PlayerDataModel::GetInstance().GetShopList({});
        },
        [](const std::string& msg) { UIScript::Alert(msg); });
}

std::string UIWindowAccount::SiteAddress()
{
    std::string site
        = Settings::Current().siteUrl.empty() ? Settings::Current().serverUrl : Settings::Current().siteUrl;
    // The callers append a path that begins with a slash, so all trailing ones are removed to
    // avoid doubling it.
    while (!site.empty() && site.back() == '/')
        site.pop_back();
    return site;
}

void UIWindowAccount::UserProtocolOnclick()
{
    WebPage::Open(SiteAddress() + "/terms_of_use.html", textPageAddress);
}

void UIWindowAccount::PrivacyPolicyOnclick()
{
    WebPage::Open(SiteAddress() + "/privacy_policy.html", textPageAddress);
}

void UIWindowAccount::LogAccountSuccess()
{
    if (panel)
        panel->SetActive(false);
    // Set before the load is requested, so the flag is already in place when the new scene starts.
    GameState::isFirstEnter = true;
    SceneManager::LoadScene("Loading");
}
