/*
 * Turns the arena record into a start level, shows both in a panel and hands the level to the
 * battle through GameState. Start and OpenPanel each work out startLvl, and Fight uses the value
 * they left without looking at the record again. Fight sets the stage level, the arena level and
 * the cleared run state before it calls StartBattle.
 */
#include "progression/PanelArena.h"

#include "combat/CombatUnit.h"
#include "core/GameGPS.h"
#include "core/GameState.h"
#include "core/SoundManager.h"
#include "core/TimeManager.h"
#include "core/UIScript.h"
#include "flow/GameManager.h"
#include "items/ItemList.h"
#include "items/ProbabilityArmor.h"

#include "platform/GameObject.h"
#include "platform/ProcessState.h"
#include "platform/UI.h"

#include <algorithm>
#include <string>

PanelArena::Statics PanelArena::statics;
const bool PanelArena::resetRegistered = ProcessState::Register("PanelArena", [] { statics = {}; });

namespace {
}

int PanelArena::StartLevel(int record)
{
    // A record of 10 starts the run at 7; a record of 4 or less starts it at 1.
    return std::max(record - StartBelowRecord, 1);
}

void PanelArena::Start()
{
    if (Panel)
        Panel->SetActive(false);
    startLvl = StartLevel(GameState::recordLvlArena);
}

void PanelArena::OpenPanel()
{
    if (GameState::lvlMax < UnlockLevel) {
        UIScript::Alert("Unlocked at level 6");
        return;
    }
    // The record can have moved since the panel started (a run that ended in this hub).
    startLvl = StartLevel(GameState::recordLvlArena);
    if (txtLvl)
        txtLvl->text = "Record passing: Level " + std::to_string(GameState::recordLvlArena)
            + "\nStarting from Level " + std::to_string(startLvl);
    if (Panel)
        Panel->SetActive(true);
    SoundManager::_PlaySound(SoundId::MenuOpen);
}

void PanelArena::Fight()
{
    TimeManager::timeInBattle = 0;
    if (Panel)
        Panel->SetActive(false);
    // Arena level 7, for example, is played at stage level 22.
    GameState::lvlGeneral = StageLevel(startLvl);
    GameState::curLvlArena = startLvl;
    CombatUnit::afterResp = false;
    ProbabilityArmor::lvlFinal = 0;
    ItemList::Clear();
    // The run starts at full health.
    GameGPS::SetFloat("curHealthArena", 0);
    GameGPS::Save();
    GameManager::StartBattle(true);
}
