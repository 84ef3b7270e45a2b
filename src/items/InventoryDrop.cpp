#include "items/InventoryDrop.h"

#include "platform/ProcessState.h"

InventoryDrop* InventoryDrop::_internal { nullptr };

namespace {
const bool registered = ProcessState::Register("InventoryDrop", [] { InventoryDrop::_internal = nullptr; });
}
