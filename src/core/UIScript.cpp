#include "core/UIScript.h"

#include "core/Currency.h"
#include "core/GameManager.h"
#include "core/VT.h"

#include "GameObject.h"
#include "ProcessState.h"
#include "SceneManager.h"
#include "Time.h"
#include "UI.h"

#include <string>

UIScript* UIScript::instance { nullptr };
bool UIScript::isNotifSkill { false };
bool UIScript::isNotifQuest { false };
bool UIScript::isNotifInventory { false };

namespace {
const bool registered = ProcessState::Register("UIScript", [] {
    UIScript::instance = nullptr;
    UIScript::isNotifSkill = false;
    UIScript::isNotifQuest = false;
    UIScript::isNotifInventory = false;
});

const Color LockedArenaTint { 0.76f, 0.76f, 0.76f, 0.85f };

void ShowDot(GameObject* dot, bool on)
{
    if (dot && dot->activeSelf() != on)
        dot->SetActive(on);
}
}

void UIScript::Awake() { instance = this; }

void UIScript::OnDestroy()
{
    if (instance == this)
        instance = nullptr;
}

void UIScript::Start()
{
    if (SceneManager::ActiveSceneName() == "Hub")
        for (Image* picture : btnArena)
            if (picture)
                picture->color = GameManager::lvlMax < ArenaLevel ? LockedArenaTint : Color::White();
    if (textAllert) {
        clear = textAllert->color;
        // A notice raised while the scene was being put together is still shown, not lost.
        if (!raisedBeforeStart)
            textAllert->gameObject()->SetActive(false);
    }
    started = true;
}

void UIScript::Update()
{
    if (SceneManager::ActiveSceneName() != "SampleScene")
        ShowBalances();
    FadeAlert();
}

void UIScript::ShowBalances()
{
    if (goldText)
        goldText->text = VT::StringTransformation(Currency::gold);
    if (gemText)
        gemText->text = std::to_string(Currency::gems);
    ShowDot(NotifImage, isNotifSkill);
    ShowDot(NotifImageQuest, isNotifQuest);
    ShowDot(NotifImageInventory, isNotifInventory);
}

void UIScript::FadeAlert()
{
    if (!textAllert || !textAllert->gameObject()->activeSelf())
        return;
    Transform& t = textAllert->gameObject()->transform();
    Vector3 scale = t.localScale();
    if (scale.x < 1) {
        scale.x += AlertGrowPerFrame;
        scale.y += AlertGrowPerFrame;
        t.SetLocalScale(scale);
    }
    Color c = clear;
    c.a = 1 - curTime / lifeTime;
    textAllert->color = c;
    curTime += Time::deltaTime();
    if (curTime > lifeTime) {
        curTime = 0;
        textAllert->gameObject()->SetActive(false);
    }
}

void UIScript::TextAllert(const std::string& _text)
{
    if (!textAllert)
        return;
    if (!started)
        raisedBeforeStart = true;
    textAllert->gameObject()->SetActive(true);
    textAllert->text = _text;
}
