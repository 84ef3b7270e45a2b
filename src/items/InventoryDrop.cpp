#include "items/InventoryDrop.h"

#include "ProcessState.h"

InventoryDrop* InventoryDrop::_internal { nullptr };

namespace {
const bool registered = ProcessState::Register("InventoryDrop", [] { InventoryDrop::_internal = nullptr; });
}
