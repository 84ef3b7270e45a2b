#include "combat/CombatUnit.h"

#include "ProcessState.h"

float CombatUnit::notBattleTimer { 2 };
Vector3 CombatUnit::deathCoord {};
bool CombatUnit::afterResp { false };

namespace {
const bool registered = ProcessState::Register("CombatUnit", [] {
    CombatUnit::notBattleTimer = 2;
    CombatUnit::deathCoord = {};
    CombatUnit::afterResp = false;
});
}
