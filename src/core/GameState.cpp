/*
 * Holds the run's shared record; a reset assigns defaults in place.
 */
#include "core/GameState.h"

#include "platform/ProcessState.h"

GameState::Statics GameState::statics;
const bool GameState::resetRegistered = ProcessState::Register("GameState", [] { statics = {}; });
