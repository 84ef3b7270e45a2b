#pragma once

// What the items tell the folders above them through core/Events.h.

// An item was crafted, an upgrade was tried (won or failed), an item was disassembled: the
// quests count each.
struct ItemCrafted { };
struct UpgradeTried { };
struct ItemDisassembled { };

// The equipment store of a stage scene has dressed the player: the stage may be populated.
struct StageEquipped { };
