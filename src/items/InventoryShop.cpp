#include "items/InventoryShop.h"

#include "Log.h"
#include "ProcessState.h"

InventoryShop* InventoryShop::_internal { nullptr };

namespace {
const bool registered = ProcessState::Register("InventoryShop", [] { InventoryShop::_internal = nullptr; });
}

void InventoryShop::StartEquip()
{
    // FIXME: the store's registry and equipment slots are not built yet; until they are there is
    // no saved equipment to apply.
    Log::Warn("InventoryShop: the saved equipment cannot be applied yet");
}
