// Chests, barrels, coins and the potion button: what each gives, into the ledger or the bag.
#include "ItemsFixture.h"
#include "core/GameState.h"

#include "content/dungeon/DungeonContent.h"
#include "content/hud/HitsPoolContent.h"
#include "core/Currency.h"
#include "core/Hits.h"
#include "core/HitsComponent.h"
#include "dungeon/BarrelScript.h"
#include "dungeon/ChestScript.h"
#include "dungeon/CoinScript.h"
#include "dungeon/GoblinChoose.h"
#include "dungeon/StagePopulator.h"
#include "dungeon/SupplyObj.h"
#include "items/ItemList.h"
#include "items/ProbabilityArmor.h"

#include "platform/Physics2D.h"
#include "platform/Prefabs.h"
#include "platform/Random.h"
#include "platform/Rendering.h"
#include "platform/UI.h"

#include "content/UIBuild.h"

class Pickups : public ItemsFixture {
protected:
    void SetUp() override
    {
        ItemsFixture::SetUp();
        Build();
        // Touch() hands out this collider, so it has to exist before a test plays a touch on a
        // chest or coin.
        player->AddComponent<BoxCollider2D>()->size = { 1, 1 };
        player->AddComponent<Rigidbody2D>()->isKinematic = true;
        GameObject* cam = GameObject::Create("Camera");
        cam->tag = "MainCamera";
        cam->AddComponent<Camera>();
        cam->transform().SetPosition(Vector3 { 0, 0, -10 });
        HitsPoolContent::BuildPool();
        Tick(1);
    }

    // Stands in for the player walking into a pickup: tests pass it straight to OnTriggerEnter2D,
    // so no real overlap is needed.
    Collider2D& Touch() { return *player->GetComponent<BoxCollider2D>(); }

    // A chest of the stage with its rolls set.
    ChestScript* Chest(int chance, int chanceParts, int chanceRune = 100, int curRuneChance = 1)
    {
        GameObject* o = Prefabs::Instantiate(DungeonContent::kChest, Vector3 { 20, 20, 0 });
        auto* chest = o->GetComponent<ChestScript>();
        // The first frame runs before the rolls are assigned, so values set during the chest's
        // start cannot replace the ones the test asks for.
        Tick(1);
        chest->chance = chance;
        chest->chanceParts = chanceParts;
        chest->chanceRune = chanceRune;
        chest->curRuneChance = curRuneChance;
        return chest;
    }

    // Checks activity as well as text, because a pooled entry that is hidden may still hold the
    // text of an earlier hit.
    bool Shown(const std::string& text)
    {
        for (HitsComponent* h : Hits::Sample())
            if (h->gameObject()->activeInHierarchy() && h->getText()->text == text)
                return true;
        return false;
    }
};

TEST_F(Pickups, AChestGivesAPotionUpToThirty)
{
    // The two values sit on either side of the limit: a roll of 30 gives one potion and 31 gives
    // none.
    for (int chance : { 30, 31 }) {
        // The count is compared with its value before each chest, since the first chest's potion
        // is still in the bag for the second.
        const int before = Inventory::CountItem("HealthPotion");
        Chest(chance, 100)->ChestOpen();
        EXPECT_EQ(Inventory::CountItem("HealthPotion") - before, chance <= 30 ? 1 : 0) << chance;
    }
}

TEST_F(Pickups, ChestPartsAndRuneUpgradesFollowTheRoll)
{
    // The draws are replayed from the same seed to know what the chest will draw.
    int seed = 1;
    int parts = 0, flip = 1, extra = 0;
    // Seeds are tried until the flip is not 1. The increment runs once more after the matching
    // draw, so if seed 1 matches, the loop ends with seed at 2 and the seed to replay is seed - 1.
    for (; flip == 1; ++seed) {
        Random::InitState(static_cast<unsigned>(seed));
        parts = Random::Range(1, 3);
        flip = Random::Range(0, 2);
        extra = Random::Range(1, 4);
    }
    ChestScript* chest = Chest(100, 35);
    // Seeding comes after the chest is created and ticked, so random draws made during its start
    // cannot shift the sequence. The chest must then draw in the same order as the loop: parts,
    // flip, extra.
    Random::InitState(static_cast<unsigned>(seed - 1));
    chest->ChestOpen();
    EXPECT_EQ(ItemList::sparePartsList, parts);
    EXPECT_EQ(ItemList::runeUpgradeList, extra);
    EXPECT_TRUE(chest->isOpen);
    // A second touch gives nothing more.
    chest->ChestOpen();
    EXPECT_EQ(ItemList::sparePartsList, parts);

    ItemList::Clear();
    // A roll of 41 is beyond the range that gives parts, yet it still gives one to three rune
    // upgrades.
    Chest(100, 41)->ChestOpen();
    EXPECT_EQ(ItemList::sparePartsList, 0);
    EXPECT_GE(ItemList::runeUpgradeList, 1);
    EXPECT_LE(ItemList::runeUpgradeList, 3);

    // Over many chests at 1-30 the parts are 1 or 2 and the bonus comes about half the time.
    ItemList::Clear();
    int bonus = 0;
    for (int i = 0; i < 400; ++i) {
        // The lists add up over all 400 chests, so each chest is judged by the difference it
        // makes.
        const int p0 = ItemList::sparePartsList, r0 = ItemList::runeUpgradeList;
        Chest(100, 10)->ChestOpen();
        EXPECT_GE(ItemList::sparePartsList - p0, 1);
        EXPECT_LE(ItemList::sparePartsList - p0, 2);
        const int got = ItemList::runeUpgradeList - r0;
        // A bonus is either absent or 2 to 4. A single upgrade would be wrong at this roll,
        // although it is allowed at 41.
        EXPECT_TRUE(got == 0 || (got >= 2 && got <= 4)) << got;
        bonus += got > 0;
    }
    // The tolerance of 0.1 is 40 chests out of 400, about four standard deviations for an even
    // chance, so a fair roll very rarely fails.
    EXPECT_NEAR(bonus / 400.0, 0.5, 0.1);
}

TEST_F(Pickups, TheFinalChestOpensOnlyAfterItLands)
{
    ChestScript::finalChestCoord = { 3, 4, 0 };
    GameObject* o = Prefabs::Instantiate(DungeonContent::kChest, Vector3 { 3, 14, 0 });
    auto* chest = o->GetComponent<ChestScript>();
    // Set before the first tick, so the chest already starts as a final chest and falls towards
    // finalChestCoord.
    chest->finalChest = true;
    Tick(1);
    chest->chanceRune = 23;
    chest->curRuneChance = 66;
    GameState::lvlGeneral = 1;
    // This touch comes while the chest is still in the air and must be ignored without using up
    // the one opening.
    chest->OnTriggerEnter2D(Touch());
    EXPECT_FALSE(chest->isOpen);
    // 10 units at 14 units/s: about 0.72 s.
    TickUntil([&] { return chest->isGrounded; }, 1.0f);
    // The chest lands on the x and y of finalChestCoord, but its depth is FinalDepth and not the 0
    // given there.
    EXPECT_EQ(o->transform().position(), (Vector3 { 3, 4, ChestScript::FinalDepth }));
    chest->OnTriggerEnter2D(Touch());
    EXPECT_TRUE(chest->isOpen);
    // A chanceRune of 23 grants a rune and a curRuneChance of 66 picks slot 1, so slot 0 must stay
    // empty.
    EXPECT_EQ(Currency::Rune[1], 1);
    EXPECT_EQ(Currency::Rune[0], 0);
    EXPECT_GE(ItemList::runeUpgradeList, 5);
    EXPECT_LE(ItemList::runeUpgradeList, 9);
    // Stage 1's fixed reward: a Common bow, granted at once.
    EXPECT_EQ(ProbabilityArmor::typeFinal, "Weapon");
    EXPECT_EQ(ProbabilityArmor::rarityFinal, "Common");
    const int upgrades = ItemList::runeUpgradeList;
    // The chest is already open, so neither the upgrades nor the rune count may grow on this
    // touch.
    chest->OnTriggerEnter2D(Touch());
    EXPECT_EQ(ItemList::runeUpgradeList, upgrades);
    EXPECT_EQ(Currency::Rune[1], 1);
    Tick(1);
    EXPECT_TRUE(Shown(ProbabilityArmor::equipName));
}

TEST_F(Pickups, TheFinalChestRuneDependsOnItsRoll)
{
    // An id of -1 stands for no rune: it matches no slot in the check below, so all three counts
    // must be 0.
    struct Case {
        int chanceRune;
        int curRuneChance;
        int id;
    };
    // The cases sit on the limits. With chanceRune 23, rolls of 65, 66 to 89 and 90 give slots 0,
    // 1 and 2; raising chanceRune to 24 gives no rune even at 90.
    for (Case c : { Case { 23, 65, 0 }, Case { 23, 66, 1 }, Case { 23, 89, 1 }, Case { 23, 90, 2 }, Case { 24, 90, -1 } }) {
        // The counts are cleared for each case, or a rune from the case before would be counted
        // again.
        Currency::Rune = { 0, 0, 0 };
        ChestScript::finalChestCoord = { 0, 0, 0 };
        GameObject* o = Prefabs::Instantiate(DungeonContent::kChest, Vector3 { 0, 0, 0 });
        auto* chest = o->GetComponent<ChestScript>();
        chest->finalChest = true;
        Tick(1);
        chest->chanceRune = c.chanceRune;
        chest->curRuneChance = c.curRuneChance;
        chest->ChestOpen();
        ASSERT_TRUE(chest->isOpen);
        for (int id = 0; id < 3; ++id)
            EXPECT_EQ(Currency::Rune[static_cast<size_t>(id)], id == c.id ? 1 : 0) << c.curRuneChance;
    }
}

TEST_F(Pickups, TheLegendaryRuneMakesTheFinalChestLegendary)
{
    // The armed rune is set before the chest exists, so it is in force whenever the chest works
    // out its rarity.
    GameState::isActiveRune = { false, false, true };
    GameObject* o = Prefabs::Instantiate(DungeonContent::kChest, Vector3 {});
    o->GetComponent<ChestScript>()->finalChest = true;
    Tick(1);
    o->GetComponent<ChestScript>()->ChestOpen();
    EXPECT_EQ(ProbabilityArmor::rarityFinal, "Legendary");
}

TEST_F(Pickups, BarrelOddsGoldOrAnEnemyNeverBoth)
{
    // The tag is all this enemy needs, since the test counts enemies by tag.
    Prefabs::Register("Enemy/TestGoblin", [](GameObject& root) { root.tag = "Enemy"; });
    GameObject* chooser = GameObject::Create("GoblinChoose");
    chooser->AddComponent<GoblinChoose>(std::vector<PrefabRef> { PrefabRef { "Enemy/TestGoblin" } });
    GameObject* populator = GameObject::Create("StagePopulator");
    // The populator is inactive while its chooser is assigned, so it does not start without one.
    populator->SetActive(false);
    populator->AddComponent<StagePopulator>()->_goblinChoose = chooser;
    populator->SetActive(true);

    const int n = 20000;
    int gold = 0, enemies = 0;
    for (int i = 0; i < n; ++i) {
        GameObject* o = GameObject::Create("Barrel");
        auto* barrel = o->AddComponent<BarrelScript>();
        // Start is called by hand because most barrels are opened and destroyed without a frame
        // passing in between.
        barrel->Start();
        const float before = ItemList::goldList;
        // Spawned enemies are left in the scene, so a new one is recognised by the count rising
        // above this value.
        const size_t spawned = GameObject::FindGameObjectsWithTag("Enemy").size();
        barrel->Open();
        const bool gotGold = ItemList::goldList > before;
        const bool gotEnemy = GameObject::FindGameObjectsWithTag("Enemy").size() > spawned;
        ASSERT_FALSE(gotGold && gotEnemy);
        gold += gotGold;
        enemies += gotEnemy;
        barrel->Open();
        // The second opening may add nothing. The bool counts as 0 or 1, so the total must stay at
        // the level reached by the first opening.
        ASSERT_EQ(GameObject::FindGameObjectsWithTag("Enemy").size(), spawned + gotEnemy) << "a barrel opens once";
        Destroy(o);
        if (i % 500 == 0)
            Tick(1);
    }
    // Gold is expected from 28% of barrels, about 5600 of 20000, and the tolerance allows 300
    // either way.
    EXPECT_NEAR(gold / double(n), 0.28, 0.015);
    // An enemy is possible where no gold came, so its share is 0.72 * 0.25 = 0.18, about 3600
    // barrels.
    EXPECT_NEAR(enemies / double(n), 0.72 * 0.25, 0.015);
}

TEST_F(Pickups, ACoinOfTwoPointSixShowsThreeAndAddsItAll)
{
    GameObject* o = Prefabs::Instantiate(DungeonContent::kCoin, Vector3 { 1, 1, 0 });
    auto* coin = o->GetComponent<CoinScript>();
    ASSERT_NE(coin, nullptr);
    Tick(1);
    EXPECT_GE(coin->amount, 1.f);
    EXPECT_LE(coin->amount, 4.f);
    EXPECT_EQ(o->transform().position().z, CoinScript::Depth);
    // The drawn amount has been checked by now and is replaced by one with a fraction. The ledger
    // must keep all of 2.6, while the text on screen is rounded to "+3".
    coin->amount = 2.6f;
    coin->OnTriggerEnter2D(Touch());
    EXPECT_FLOAT_EQ(ItemList::goldList, 2.6f);
    EXPECT_FALSE(o->activeSelf());
    Tick(1);
    EXPECT_TRUE(Shown("+3"));
    // An amount that rounds to zero gives an empty text, not "0". An exact half goes up, so 2.5
    // becomes "3" and not "2".
    EXPECT_EQ(CoinScript::WholeText(0.4f), "");
    EXPECT_EQ(CoinScript::WholeText(2.5f), "3");
}

TEST_F(Pickups, ThePotionButtonHealsThenCoolsDown)
{
    player->AddComponent<CharacterRig>();
    auto* hero = player->AddComponent<CombatUnit>();
    GameObject* o = UIBuild::Rect(UIBuild::SceneCanvas(), "Potion", UIBuild::Layout::At(0, 0, 100, 100));
    auto* button = o->AddComponent<Button>();
    auto* supply = o->AddComponent<SupplyObj>();
    supply->healthPotionObj = button;
    supply->HPImage = o->AddComponent<Image>();
    supply->HpCountText = UIBuild::Label(o, "Count", UIBuild::Layout::At(0, 0, 50, 50), "x");
    supply->timerText = UIBuild::Label(o, "Timer", UIBuild::Layout::At(0, 0, 50, 50), "x");
    // A short cooldown keeps the test quick: it has to end within the three seconds allowed at the
    // end.
    supply->CDHP = 2;
    Tick(2);
    // With no potions the count is blank, not "0", and the button cannot be used.
    EXPECT_EQ(supply->HpCountText->text, "");
    EXPECT_FALSE(button->interactable);
    Inventory::AddItem("HealthPotion", 2);
    Tick(1);
    EXPECT_EQ(supply->HpCountText->text, "2");
    EXPECT_TRUE(button->interactable);
    const float before = hero->curHealth;
    // The call changes health and bag at once, while the button and the timer are checked a frame
    // later.
    supply->SupplyHP();
    EXPECT_FLOAT_EQ(hero->curHealth - before, 0.33f * hero->StartHealth);
    EXPECT_EQ(Inventory::CountItem("HealthPotion"), 1);
    Tick(1);
    EXPECT_FALSE(button->interactable);
    EXPECT_EQ(supply->HPImage->color.a, 0.4f);
    EXPECT_EQ(supply->timerText->text, "2");
    // A direct call bypasses the disabled button, so the cooldown has to be enforced in SupplyHP
    // itself.
    supply->SupplyHP();
    EXPECT_EQ(Inventory::CountItem("HealthPotion"), 1) << "no potion while cooling down";
    TickUntil([&] { return button->interactable; }, 3);
    EXPECT_EQ(supply->HPImage->color.a, 1.f);
}
