#include "core/UIScript.h"

#include "GameObject.h"
#include "ProcessState.h"
#include "UI.h"

UIScript* UIScript::instance { nullptr };
bool UIScript::isNotifInventory { false };

namespace {
const bool registered = ProcessState::Register("UIScript", [] {
    UIScript::instance = nullptr;
    UIScript::isNotifInventory = false;
});
}

void UIScript::TextAllert(const std::string& _text)
{
    if (!textAllert)
        return;
    textAllert->gameObject()->SetActive(true);
    textAllert->text = _text;
}
