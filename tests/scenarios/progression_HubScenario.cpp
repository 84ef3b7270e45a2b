// The hub's progression on the headless engine: from a fresh profile the player clears stages
// through the stage panel until the seventh level is open, crafts an item, upgrades it,
// disassembles another, claims the quests that became claimable and arms a rune that the next
// battle start spends; a restart on the same device brings all of it back.
#include "EngineTest.h"
#include "core/GameState.h"

#include "combat/CombatUnit.h"
#include "content/InstallContent.h"
#include "core/Currency.h"
#include "core/GameGPS.h"
#include "core/Tutorial.h"
#include "core/UIScript.h"
#include "dungeon/CharacterControls.h"
#include "flow/GameManager.h"
#include "items/GearUpgrade.h"
#include "items/Inventory.h"
#include "items/InventoryIcon.h"
#include "items/InventoryShop.h"
#include "items/PanelCraft.h"
#include "items/PanelModifiers.h"
#include "items/StoreData.h"
#include "online/PlayerDataModel.h"
#include "progression/Quests.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/SceneManager.h"
#include "platform/UI.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {
constexpr float Frame = 1.f / 60.f;

class ProgressionHubScenario : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        InstallContent();
        Random::InitState(11);
        Log::ClearLines();
    }

    void WaitFor(const std::string& target)
    {
        TickUntil([] { return SceneManager::ActiveSceneName() == "Loading"; }, 1, Frame);
        TickUntil([&] { return SceneManager::ActiveSceneName() == target; }, 10, Frame);
        Tick(2, Frame);
    }

    void BootToHub()
    {
        SceneManager::LoadSceneImmediate("Boot");
        WaitFor("Hub");
        Tutorial::isOverTut = true;
        // Signed in: the stage panel opens only for an account. Without a token the cloud
        // upload after a stage completes at once.
        PlayerDataModel::GetInstance().userID = "42";
    }

    // Presses a button of the hub's canvas by its path, as the player would.
    void Press(const std::string& path)
    {
        GameObject* canvas = GameObject::Find("Canvas");
        GameObject* o = canvas ? canvas->FindChild(path) : nullptr;
        ASSERT_NE(o, nullptr) << path;
        auto* b = o->GetComponent<Button>();
        ASSERT_NE(b, nullptr) << path;
        ASSERT_TRUE(b->Click()) << path << " is not pressable";
        Tick(1, Frame);
    }

    // Plays the stage the stage panel offers: every enemy is struck down, and the win panel's
    // collect button brings the player back.
    void ClearNextStage()
    {
        Press("HubMenu/BtnPlay");
        Press("Progression/Stages/Panel/Fight");
        WaitFor("SampleScene");
        ASSERT_NE(CharacterControls::instance, nullptr);
        TickUntil(
            [] {
                for (CombatUnit* enemy : CharacterControls::instance->Chars)
                    if (enemy && enemy->alive())
                        enemy->TakeDamage(1e9f, 0);
                return CharacterControls::instance->finalCount > 0;
            },
            60, Frame);
        GameManager::LoadSceneHub(true);
        WaitFor("Hub");
    }

    static std::map<std::string, int> Bag()
    {
        std::map<std::string, int> bag;
        for (InventoryIcon* i : Inventory::pIcon)
            bag[i->item] = i->counter;
        return bag;
    }

    static InventoryIcon* Icon(const std::string& item)
    {
        for (InventoryIcon* i : Inventory::pIcon)
            if (i->item == item)
                return i;
        return nullptr;
    }
};
}

TEST_F(ProgressionHubScenario, ClearCraftUpgradeDisassembleClaimAndArmARune)
{
    BootToHub();
    // Signed out, the stage panel gives way to the account window.
    PlayerDataModel::GetInstance().userID.clear();
    Press("HubMenu/BtnPlay");
    GameObject* account = GameObject::Find("Canvas")->FindChild("AccountWindow/PanelAccount");
    ASSERT_NE(account, nullptr);
    EXPECT_TRUE(account->activeInHierarchy());
    EXPECT_FALSE(GameObject::Find("Canvas")->FindChild("Progression/Stages/Panel")->activeSelf());
    account->SetActive(false);
    PlayerDataModel::GetInstance().userID = "42";

    while (GameState::lvlMax < 7) {
        int before = GameState::lvlMax;
        ClearNextStage();
        ASSERT_EQ(GameState::lvlMax, before + 1) << "clearing the highest level opens the next";
        ASSERT_EQ(GameState::lvlGeneral, before);
    }
    EXPECT_GE(Quests::curProgress[Quests::Kills], 6) << "every stage had enemies to kill";

    // Crafting a Rare helmet at the levels around the highest one.
    Currency::PlusSpare(2000);
    Currency::PlusGold(5000);
    Currency::PlusRuneUpgrade(500);
    std::map<std::string, int> beforeCraft = Bag();
    Press("HubMenu/BtnCraft");
    Press("Progression/Craft/Panel/KindHelmet");
    Press("Progression/Craft/Panel/RarityRare");
    Press("Progression/Craft/Panel/BtnCraft");
    EXPECT_EQ(Currency::spareParts, 2000 - (150 + 6 * 6));
    std::string crafted;
    for (const auto& [item, units] : Bag())
        if (units > beforeCraft[item])
            crafted = item;
    ASSERT_FALSE(crafted.empty()) << "the crafted helmet is in the bag";
    const StoreItem craftedItem = *InventoryShop::_internal->currentStore->Find(crafted);
    EXPECT_EQ(craftedItem.type, "Helmet");
    EXPECT_EQ(craftedItem.lvl, PanelCraft::curLvl);
    EXPECT_GE(craftedItem.lvl, 5);
    EXPECT_LE(craftedItem.lvl, 7);

    // Upgrading it: selected from the bag in upgrade mode, certain below level 11.
    Press("HubMenu/BtnUpgrade");
    Inventory::Focus(Icon(crafted));
    Tick(2, Frame);
    ASSERT_TRUE(GearUpgrade::isAppoint);
    Press("Progression/Upgrade/Panel/BtnUpgrade");
    const std::string upgraded
        = StoreData::VariantName(StoreData::BaseId(crafted, craftedItem.lvl), craftedItem.lvl + 1);
    EXPECT_EQ(Inventory::CountItem(upgraded), 1);
    EXPECT_EQ(Inventory::CountItem(crafted), beforeCraft[crafted]);

    // Disassembling one of the stages' rewards through the store's item panel.
    std::string other;
    for (const auto& [item, units] : Bag())
        if (item != "HealthPotion" && item != upgraded)
            other = item;
    ASSERT_FALSE(other.empty());
    const int otherUnits = Inventory::CountItem(other);
    const int partsBefore = Currency::spareParts;
    Press("HubMenu/BtnInventory");
    InventoryShop::_internal->ItemInfo(Icon(other));
    InventoryShop::_internal->OpenPanelDisassemble();
    Tick(1, Frame);
    Press("Progression/Disassemble/Panel/Yes");
    EXPECT_EQ(Inventory::CountItem(other), otherUnits - 1);
    EXPECT_GT(Currency::spareParts, partsBefore);
    Inventory::_internal->Hide();
    Tick(1, Frame);

    // Claiming what became claimable: the completed levels, the craft count is still short.
    EXPECT_TRUE(UIScript::isNotifQuest);
    Press("HubMenu/BtnQuests");
    const int gems = Currency::gems;
    std::set<int> claimed;
    for (bool any = true; any;) {
        any = false;
        for (int i = 0; i < Quests::Count; ++i)
            if (Quests::Claimable(i)) {
                Press("Progression/Quests/Panel/Quest" + std::to_string(i) + "/Claim");
                claimed.insert(i);
                any = true;
            }
    }
    EXPECT_TRUE(claimed.count(0)) << "six completed levels";
    EXPECT_TRUE(claimed.count(Quests::Kills));
    EXPECT_FALSE(claimed.count(Quests::Crafts)) << "one craft of two";
    EXPECT_GE(Currency::gems, gems + 10);
    Press("Progression/Quests/Panel/Close");
    EXPECT_FALSE(UIScript::isNotifQuest);
    const auto targets = Quests::statQuest;
    const auto claims = Quests::lvlQuest;
    const auto progress = Quests::curProgress;

    // Arming an epic rune for the next stage: spent once that stage starts.
    Currency::PlusRune(1, 1, true);
    const int epicRunes = Currency::Rune[1];
    Press("HubMenu/BtnPlay");
    Press("Progression/Stages/Panel/Runes");
    Press("Progression/Modifiers/Panel/Use1");
    EXPECT_EQ(PanelModifiers::idAppoint, 1);
    EXPECT_EQ(Currency::Rune[1], epicRunes - 1);
    EXPECT_EQ(GameGPS::GetInt("Rune1"), epicRunes) << "armed in memory only";
    Press("Progression/Stages/Panel/Fight");
    EXPECT_TRUE(GameState::isActiveRune[1]);
    EXPECT_EQ(GameGPS::GetInt("Rune1"), epicRunes - 1) << "the battle start spends it";
    WaitFor("SampleScene");
    GameManager::ExitBattle();
    WaitFor("Hub");
    EXPECT_FALSE(GameState::isActiveRune[1]);
    const std::map<std::string, int> bag = Bag();
    Tick(7 * 60, Frame);

    Restart();
    BootToHub();
    EXPECT_EQ(GameState::lvlMax, 7);
    EXPECT_EQ(Bag(), bag);
    EXPECT_EQ(Currency::Rune[1], epicRunes - 1);
    EXPECT_EQ(Quests::statQuest, targets);
    EXPECT_EQ(Quests::lvlQuest, claims);
    for (int k : { Quests::Kills, Quests::Crafts, Quests::Upgrades, Quests::Disassemblies })
        EXPECT_EQ(Quests::curProgress[static_cast<size_t>(k)], progress[static_cast<size_t>(k)])
            << "counter " << k;
    EXPECT_EQ(Quests::curProgress[Quests::Crafts], 1);
    EXPECT_EQ(Quests::curProgress[Quests::Upgrades], 1);
    EXPECT_EQ(Quests::curProgress[Quests::Disassemblies], 1);
}
