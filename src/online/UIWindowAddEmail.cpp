/*
 * Runs the form that moves an account to a new address: opening empties both inputs, saving checks
 * the address locally and passes both texts to PlayerDataModel, and the answer comes back through
 * one of two callbacks. They share sentAt, negative when no request is pending.
 */
#include "online/UIWindowAddEmail.h"

#include "core/UIScript.h"
#include "online/PlayerDataModel.h"
#include "online/UIWindowAccount.h"

#include "platform/GameObject.h"
#include "platform/Time.h"
#include "platform/UI.h"

void UIWindowAddEmail::OpenPanel()
{
    if (InputEmail)
        InputEmail->SetText("");
    if (InputPasswd)
        InputPasswd->SetText("");
    if (panel)
        panel->SetActive(true);
}

void UIWindowAddEmail::CloseOnclick()
{
    if (panel)
        panel->SetActive(false);
}

void UIWindowAddEmail::SaveOnclick()
{
    const float now = Time::realtimeSinceStartup();
    // With Patience at 15, a request sent at 100 s blocks presses until 115 s, answered ones
    // aside.
    if (sentAt >= 0 && now - sentAt < Patience)
        return;
    const std::string email = InputEmail ? InputEmail->text() : std::string();
    const std::string passwd = InputPasswd ? InputPasswd->text() : std::string();
    if (!UIWindowAccount::CheckUserData(email)) {
        UIScript::Alert(UIWindowAccount::InvalidEmailSignUp);
        return;
    }
    sentAt = now;
    // The answer may come after the window is gone, so both callbacks test this Ref before
    // touching it.
    Ref<UIWindowAddEmail> self(this);
    PlayerDataModel::GetInstance().ChangeAccount(
        email, passwd,
        [self] {
            if (!self)
                return;
            self->sentAt = -1;
            if (self->panel)
                self->panel->SetActive(false);
            UIScript::Alert(Saved + PlayerDataModel::GetInstance().email);
            if (self->onSaved)
                self->onSaved();
        },
        [self](const std::string& msg) {
            if (self)
                self->sentAt = -1;
            UIScript::Alert(msg);
        });
}
