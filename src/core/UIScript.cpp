/*
 * Refreshes the balances and notification dots each frame outside the battle scene, and runs the
 * alert line everywhere. Alert finds the bar through the instance set in Awake, and TextAllert
 * activates the line. FadeAlert then grows and fades it on each Update until lifeTime has passed
 * and hides it again.
 */
#include "core/UIScript.h"

#include "core/Currency.h"
#include "core/GameState.h"
#include "core/VT.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/ProcessState.h"
#include "platform/SceneManager.h"
#include "platform/Time.h"
#include "platform/UI.h"

#include <string>

UIScript::Statics UIScript::statics;
const bool UIScript::resetRegistered = ProcessState::Register("UIScript", [] { statics = {}; });

namespace {
const Color LockedArenaTint { 0.76f, 0.76f, 0.76f, 0.85f };

void ShowDot(GameObject* dot, bool on)
{
    // Runs every frame, so the state is compared first and SetActive is called only on a change.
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
                picture->color = GameState::lvlMax < ArenaLevel ? LockedArenaTint : Color::White();
    if (textAllert) {
        // Taken before the first fade alters the colour; FadeAlert builds on it every frame.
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
    // The scale stops growing once it reaches 1; from 0 that takes 18 frames.
    if (scale.x < 1) {
        scale.x += AlertGrowPerFrame;
        scale.y += AlertGrowPerFrame;
        t.SetLocalScale(scale);
    }
    // Starting from the kept colour rather than the current one keeps the tint fixed. Only alpha
    // is replaced: 0.6 s into 2.4 s it is 0.75.
    Color c = clear;
    c.a = 1 - curTime / lifeTime;
    textAllert->color = c;
    curTime += Time::deltaTime();
    if (curTime > lifeTime) {
        // Without this the next notice would begin already faded out.
        curTime = 0;
        textAllert->gameObject()->SetActive(false);
    }
}

void UIScript::TextAllert(const std::string& _text)
{
    if (!textAllert)
        return;
    // Tells Start to leave the line active, as it would otherwise hide this notice.
    if (!started)
        raisedBeforeStart = true;
    textAllert->gameObject()->SetActive(true);
    textAllert->text = _text;
}

void UIScript::Alert(const std::string& text)
{
    if (instance)
        instance->TextAllert(text);
    else
        Log::Info("UIScript: no alert line in this scene for \"{}\"", text);
}
