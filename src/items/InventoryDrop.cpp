/*
 * Defines the drop point's shared pointer and registers its reset to null.
 */
#include "items/InventoryDrop.h"

#include "platform/ProcessState.h"

InventoryDrop::Statics InventoryDrop::statics;
const bool InventoryDrop::resetRegistered = ProcessState::Register("InventoryDrop", [] { statics = {}; });

namespace {
}
