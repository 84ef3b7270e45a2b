#include "combat/ActiveSpellManager.h"

#include "ProcessState.h"

bool ActiveSpellManager::isInAction { false };

namespace {
const bool registered
    = ProcessState::Register("ActiveSpellManager", [] { ActiveSpellManager::isInAction = false; });
}
