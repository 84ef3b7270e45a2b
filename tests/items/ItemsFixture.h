#pragma once

#include "EngineTest.h"

#include "combat/ActiveSpellManager.h"
#include "combat/CombatUnit.h"
#include "content/InstallContent.h"
#include "content/items/ItemPanels.h"
#include "core/GameGPS.h"
#include "flow/GameManager.h"
#include "items/Inventory.h"
#include "items/InventoryIcon.h"
#include "items/InventoryShop.h"
#include "items/ItemCatalogue.h"
#include "items/StoreData.h"

#include "platform/CharacterRig.h"
#include "platform/GameObject.h"
#include "platform/Log.h"

#include <array>
#include <string>

// A scene with the items' objects and a player unit. `firstEnter` false skips the starting
// equipment, so the bag starts empty.
class ItemsFixture : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        InstallContent();
        Log::ClearLines();
    }

    // `combatUnit` gives the player a real combat unit on a character rig.
    void Build(bool firstEnter = false, bool combatUnit = false)
    {
        if (!firstEnter)
            GameGPS::SetBool("isFirstEnter", false);
        player = GameObject::Create("Hero");
        player->tag = "Player";
        if (combatUnit) {
            player->AddComponent<CharacterRig>();
            player->AddComponent<CombatUnit>();
        }
        built = ItemPanels::Build();
        Tick(1);
    }

    InventoryShop& Shop() { return *built.shop; }
    Inventory& Bag() { return *built.bag; }
    StoreData& Store() { return *built.shop->currentStore; }

    // The id of the first catalogue entry of a rarity and type code (and class for weapons).
    static std::string FirstId(int rarity, int type, int itemClass = 0)
    {
        for (const CatalogueEntry& e : ItemCatalogue::Main().items)
            if (e.rarity == rarity && e.type == type && (type != ItemCatalogue::TypeWeapon || e.itemClass == itemClass))
                return e.id;
        return {};
    }

    // What the hero's rig shows on a slot (CharacterRig slot codes), the hero's class and the
    // main stats the equipment adds up to.
    std::string Worn(int slot) const { return player->GetComponent<CharacterRig>()->SlotSprite(slot); }
    ClassChar Class() const { return player->GetComponent<CombatUnit>()->curClass; }
    static std::array<float, 4> MainStats()
    {
        return { ActiveSpellManager::mainDamage, ActiveSpellManager::mainDef, ActiveSpellManager::mainAgility,
            ActiveSpellManager::mainIntellect };
    }

    ItemPanels::Built built;
    GameObject* player { nullptr };
};
