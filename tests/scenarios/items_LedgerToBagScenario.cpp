// A won stage's ledger becomes bag items and registry slots on the return to the hub, and a
// restart on the same preferences brings back the same bag, equipment and main stats.
#include "EngineTest.h"

#include "combat/ActiveSpellManager.h"
#include "core/GameState.h"

#include "content/InstallContent.h"
#include "content/hud/HubHud.h"
#include "core/GameGPS.h"
#include "core/Tutorial.h"
#include "core/UIScript.h"
#include "flow/GameManager.h"
#include "flow/LoadManager.h"
#include "items/EquipIcon.h"
#include "items/Inventory.h"
#include "items/InventoryCells.h"
#include "items/InventoryIcon.h"
#include "items/InventoryShop.h"
#include "items/ItemList.h"
#include "items/StoreData.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/SceneManager.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>

namespace {
// Follows won items from the stage's ledger into the bag and the store's registry, then through a
// restart. No fight is played: the test notes three drops itself and returns to the hub as a
// winner. A snapshot of the bag, the equipment slots and the main stats is taken before and after
// the restart, and the two must agree. The game's state is static, so the restart has to clear it
// before the second boot for the comparison to mean anything.
constexpr float Frame = 1.f / 60.f;

struct Snapshot {
    // Key -> units and the first cell (column, row).
    std::map<std::string, std::tuple<int, int, int>> bag;
    std::vector<std::tuple<std::string, int, bool>> slots;
    std::array<float, 4> stats {};

    // Compares the floats exactly; the test therefore compares bag and slots by themselves and
    // gives the stats a tolerance.
    bool operator==(const Snapshot&) const = default;
};

Snapshot Take()
{
    Snapshot s;
    // An icon that occupies no cell is recorded at -1, -1, so a lost place shows up as a
    // difference.
    for (InventoryIcon* i : Inventory::pIcon)
        s.bag[i->item] = { i->counter, i->cells.empty() ? -1 : i->cells[0]->column, i->cells.empty() ? -1 : i->cells[0]->row };
    for (int k = 0; k < 4; ++k) {
        EquipIcon* e = InventoryShop::_internal->SlotState(static_cast<InventoryShop::Slot>(k));
        s.slots.emplace_back(e->nameIcon, e->lvl, e->isEquip);
    }
    s.stats = { ActiveSpellManager::mainDamage, ActiveSpellManager::mainDef, ActiveSpellManager::mainAgility,
        ActiveSpellManager::mainIntellect };
    return s;
}

class ItemsLedgerScenario : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        InstallContent();
        // Emptied here so that the log check at the end of the test sees lines of this run.
        Log::ClearLines();
    }

    void WaitFor(const std::string& target)
    {
        // Waiting for the loading scene first keeps the second wait from being met by a target
        // that was active before the switch. Neither result is checked here, so a missed scene
        // shows in the caller's own checks.
        TickUntil([] { return SceneManager::ActiveSceneName() == "Loading"; }, 1, Frame);
        TickUntil([&] { return SceneManager::ActiveSceneName() == target; }, 10, Frame);
        Tick(2, Frame);
    }

    void BootToHub()
    {
        SceneManager::LoadSceneImmediate("Boot");
        WaitFor("Hub");
    }
};
}

TEST_F(ItemsLedgerScenario, AWonStageBecomesBagItemsAndSurvivesARestart)
{
    BootToHub();
    Tutorial::isOverTut = true;
    ASSERT_NE(InventoryShop::_internal, nullptr);
    ASSERT_NE(Inventory::_internal, nullptr);
    // The first entry: a potion and the starting equipment.
    EXPECT_EQ(Inventory::CountItem("HealthPotion"), 1);
    for (int k = 0; k < 4; ++k)
        EXPECT_TRUE(InventoryShop::_internal->SlotState(static_cast<InventoryShop::Slot>(k))->isEquip);
    // The hub menu's bag button opens the bag with the equipment panel.
    HubHud::OpenPanel("BtnInventory");
    EXPECT_TRUE(Inventory::Active);
    EXPECT_TRUE(Inventory::_internal->PersEquip->activeInHierarchy());
    Inventory::_internal->Hide();
    EXPECT_FALSE(Inventory::_internal->bagScreen->activeSelf());

    GameState::lvlGeneral = 3;
    GameState::lvlMax = 3;
    GameManager::StartBattle(false);
    WaitFor("SampleScene");
    // All three drops are level 3, the level by which the registry scan below picks them out.
    ItemList::Note("Epic", "Sword", 3);
    ItemList::Note("Rare", "Bow", 3);
    ItemList::Note("Common", "Helmet", 3);
    GameManager::LoadSceneHub(true);
    WaitFor("Hub");

    // Three new level-3 variants, each in the bag and in a saved registry slot.
    StoreData& store = *InventoryShop::_internal->currentStore;
    std::vector<std::string> won;
    for (size_t i = 0; i < store.items.size(); ++i) {
        // The index matters as well as the item: entry i of the registry is saved under savedLvl
        // followed by i, so entry 5 is read from savedLvl5.
        const StoreItem& s = store.items[i];
        if (s.IsFree() || s.lvl != 3)
            continue;
        won.push_back(s.name);
        EXPECT_EQ(GameGPS::GetInt("savedLvl" + std::to_string(i)), 3);
        EXPECT_GE(Inventory::CountItem(s.name), 1) << s.name;
    }
    ASSERT_FALSE(won.empty());
    int units = 0;
    for (const std::string& v : won)
        units += Inventory::CountItem(v);
    EXPECT_EQ(units, 3);
    EXPECT_TRUE(UIScript::isNotifInventory);
    // The registry's order is not assumed, so the kinds are gathered over all won items. Bow and
    // sword are subtypes, while a helmet is told by its type.
    bool bow = false, sword = false, helmet = false;
    for (const std::string& v : won) {
        const StoreItem* s = store.Find(v);
        bow = bow || s->subtype == "Bow";
        sword = sword || s->subtype == "Sword";
        helmet = helmet || s->type == "Helmet";
    }
    EXPECT_TRUE(bow && sword && helmet);

    // The player puts the new helmet on.
    for (const std::string& v : won) {
        if (store.Find(v)->type != "Helmet")
            continue;
        // Equip takes no argument; it acts on the item that ItemInfo has just put forward.
        InventoryShop::_internal->ItemInfo(Inventory::_internal->IconOf(v));
        InventoryShop::_internal->Equip();
    }
    const Snapshot before = Take();
    // Slot 0 is the helmet's, and its level of 3 shows that the won helmet replaced the starting
    // one before the restart.
    EXPECT_EQ(std::get<1>(before.slots[0]), 3);
    Tick(7 * 60, Frame);

    Restart();
    // With the bag empty here, whatever the second snapshot finds was loaded from the preferences.
    EXPECT_TRUE(Inventory::pIcon.empty());
    BootToHub();
    const Snapshot after = Take();
    EXPECT_EQ(after.bag, before.bag);
    EXPECT_EQ(after.slots, before.slots);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(after.stats[i], before.stats[i], 1e-3) << "stat " << i;
    EXPECT_FALSE(Log::Contains("InventoryShop: the saved"));
}
