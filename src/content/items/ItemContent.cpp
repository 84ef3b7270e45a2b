// The items' content: the game data and art, the pickups' behaviours on the dungeon's chest,
// barrel and coin, and the items' objects in every scene that has a bag.
#include "content/Content.h"
#include "content/dungeon/DungeonContent.h"
#include "content/items/ItemPanels.h"
#include "core/Scenes.h"
#include "dungeon/BarrelScript.h"
#include "dungeon/ChestScript.h"
#include "dungeon/CoinScript.h"

#include "platform/GameObject.h"
#include "platform/SceneManager.h"

namespace {
const bool dataAdded = Content::Add(105, "items.data", [] { ItemPanels::InstallData(); });

const bool pickupsAdded = Content::Add(160, "items.pickups", [] {
    DungeonContent::Extend(DungeonContent::kChest, [](GameObject& root) { root.AddComponent<ChestScript>(); });
    DungeonContent::Extend(DungeonContent::kBarrel, [](GameObject& root) { root.AddComponent<BarrelScript>(); });
    DungeonContent::Extend(DungeonContent::kCoin, [](GameObject& root) { root.AddComponent<CoinScript>(); });
});

// After the dungeon's stage objects (300): the equipment store starts the stage population.
const bool sceneAdded = Content::Add(400, "items.scene", [] {
    for (const char* scene : { Scenes::Hub, Scenes::SampleScene, Scenes::Init })
        SceneManager::AddBuilderStep(scene, [] { ItemPanels::Build(); });
});
}
