#include "items/Inventory.h"

#include "ProcessState.h"

Inventory* Inventory::_internal { nullptr };

namespace {
const bool registered = ProcessState::Register("Inventory", [] { Inventory::_internal = nullptr; });
}

void Inventory::SaveInternal()
{
    // Without a bag in the scene there is nothing to write, and the record saved earlier must
    // stay as it is rather than be replaced by an empty one.
    if (!_internal)
        return;
    // FIXME: the bag object itself (icons, cells, trade money) is not built yet; its record is
    // written here once it is.
}
