#pragma once

class Inventory;
class InventoryShop;

// The items' scene objects: the loot roller and the stage ledger, the drop point, the equipment
// screen with its four slots and item panel, the bag with its grid and drop-quantity panel, and
// in the battle the bag and potion buttons. Widget names under the scene's "Canvas":
//   Items/PanelInventory            the bag (the hub menu's "BtnInventory" shows it)
//   Items/PanelInventory/Grid       its cells ("Cell0" ...) and icons (named by item key)
//   Items/PersEquip/Icon<Type>      the four slots, Type = Helmet, Armor, Shield, Weapon
//   Items/PanelItemInfo             the item panel: Title, Body, Count, Equip, Unequip,
//                                   Disassemble, DisassembleLeg
//   Items/PanelDrop                 the drop-quantity panel: Slider, Amount, Apply, Cancel
//   Items/BtnBag, Items/BtnPotion   battle only
class ItemPanels {
public:
    struct Built {
        InventoryShop* shop { nullptr };
        Inventory* bag { nullptr };
    };
    // Builds the objects into the current scene (a builder step of "Hub", "SampleScene" and
    // "Init").
    static Built Build();
    // Installs the catalogue, the registry and the art from the game data (once).
    static void InstallData();
    // Puts the pickups' behaviours on the dungeon's chest, barrel and coin templates.
    static void ExtendPickups();
};
