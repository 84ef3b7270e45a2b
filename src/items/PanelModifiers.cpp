/*
 * Lets the player arm a single rune and moves it between the balance and the armed slot. OpenPanel
 * brings the buttons up to date from Currency::Rune and shows the panel; a successful SelectRune
 * changes the armed rune and hides the panel again. idAppoint and GameState::isActiveRune record
 * the same choice and must change together, because the loot rolls read only the flags.
 */
#include "items/PanelModifiers.h"

#include "core/Currency.h"
#include "core/GameState.h"
#include "core/SoundManager.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/ProcessState.h"
#include "platform/UI.h"

#include <string>

PanelModifiers::Statics PanelModifiers::statics;
const bool PanelModifiers::resetRegistered = ProcessState::Register("PanelModifiers", [] { statics = {}; });

namespace {
bool IsRune(int id)
{
    return id >= 0 && id < PanelModifiers::RuneCount;
}
}

void PanelModifiers::Awake()
{
    instance = this;
    if (Panel)
        Panel->SetActive(false);
}

void PanelModifiers::OnDestroy()
{
    if (instance == this)
        instance = nullptr;
}

void PanelModifiers::Refresh()
{
    for (int i = 0; i < RuneCount; ++i) {
        auto idx = static_cast<size_t>(i);
        int owned = Currency::Rune[idx];
        if (countModifier[idx])
            countModifier[idx]->text = std::to_string(owned);
        bool armed = i == idAppoint;
        if (textButton[idx])
            textButton[idx]->text = armed ? "Take away" : "Use";
        // The armed rune has already left the balance, so its button must stay usable at a count
        // of 0: with one rune owned, arming it leaves 0, and only `armed` still lets the player
        // take it away.
        if (btnModifier[idx])
            btnModifier[idx]->interactable = armed || owned >= 1;
    }
}

void PanelModifiers::OpenPanel()
{
    Refresh();
    SoundManager::_PlaySound(SoundId::MenuOpen);
    if (Panel)
        Panel->SetActive(true);
}

void PanelModifiers::SelectRune(int m)
{
    if (!IsRune(m)) {
        Log::Warn("PanelModifiers: no rune {}", m);
        return;
    }
    auto idx = static_cast<size_t>(m);
    if (m == idAppoint) {
        GameState::isActiveRune[idx] = false;
        Currency::PlusRune(m, 1, false);
        idAppoint = None;
    } else {
        // The button is usable only with a rune to arm; arming none must not owe one.
        if (Currency::Rune[idx] < 1) {
            Log::Warn("PanelModifiers: no rune {} left to arm", m);
            return;
        }
        // A swap returns the old rune before taking the new one, so at most one is out of the
        // balance. None fails IsRune and skips this.
        if (IsRune(idAppoint)) {
            Currency::PlusRune(idAppoint, 1, false);
            GameState::isActiveRune[static_cast<size_t>(idAppoint)] = false;
        }
        idAppoint = m;
        GameState::isActiveRune[idx] = true;
        Currency::MinusRune(m, 1, false);
    }
    if (Panel)
        Panel->SetActive(false);
}
