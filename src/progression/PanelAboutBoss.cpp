/*
 * Shows the current boss's ability in a panel that stays hidden from Awake until OpenPanel. The
 * text is built from GameState at each opening, so idBoss and valueBoss must be set before.
 */
#include "progression/PanelAboutBoss.h"

#include "core/GameState.h"
#include "progression/BossTypeData.h"
#include "progression/PanelSelectDiff.h"

#include "platform/GameObject.h"
#include "platform/ProcessState.h"
#include "platform/UI.h"

PanelAboutBoss::Statics PanelAboutBoss::statics;
const bool PanelAboutBoss::resetRegistered = ProcessState::Register("PanelAboutBoss", [] { statics = {}; });

namespace {
}

void PanelAboutBoss::Awake()
{
    instance = this;
    if (Panel)
        Panel->SetActive(false);
}

void PanelAboutBoss::OnDestroy()
{
    // Another panel's Awake may have taken over instance since, and that one must not be cleared.
    if (instance == this)
        instance = nullptr;
}

std::string PanelAboutBoss::GetAbilityDesc()
{
    const char* kind = nullptr;
    switch (GameState::idBoss) {
    case BossTypeItem::MagicResistance:
        kind = "Magic Damage Resistance by <color=#FF4E4E>";
        break;
    case BossTypeItem::PhysicalResistance:
        kind = "Physical Damage Resistance by <color=#FF4E4E>";
        break;
    case BossTypeItem::PoisonResistance:
        kind = "Poison Damage Resistance by <color=#FF4E4E>";
        break;
    default:
        return {};
    }
    // Closes the colour tag opened in kind, so only the number is coloured: valueBoss 25 reads as
    // "Poison Damage Resistance by 25 %".
    return kind + std::to_string(GameState::valueBoss) + "</color> %";
}

void PanelAboutBoss::OpenPanel()
{
    if (textInfo)
        textInfo->text = "Ability: " + GetAbilityDesc();
    if (Panel)
        Panel->SetActive(true);
}
