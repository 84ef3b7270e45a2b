/*
 * Opens the bag through Inventory when its own panel gets enabled.
 */
#include "items/InventoryScreen.h"

#include "items/Inventory.h"

void InventoryScreen::OnEnable()
{
    if (Inventory::_internal && !Inventory::Active && Inventory::_internal->bagScreen == gameObject())
        Inventory::_internal->Show(false);
}
