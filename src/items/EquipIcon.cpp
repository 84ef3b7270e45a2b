/*
 * Defines the shared last-slot pointer and registers its reset to null.
 */
#include "items/EquipIcon.h"

#include "platform/ProcessState.h"

EquipIcon::Statics EquipIcon::statics;
const bool EquipIcon::resetRegistered = ProcessState::Register("EquipIcon", [] { statics = {}; });

namespace {
}
