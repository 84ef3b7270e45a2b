/*
 * Holds the static pointer to the current stage and registers its reset.
 */
#include "combat/BattleStage.h"

#include "platform/ProcessState.h"

BattleStage::Statics BattleStage::statics;
const bool BattleStage::resetRegistered = ProcessState::Register("BattleStage", [] { statics = {}; });
