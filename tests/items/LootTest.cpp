// ProbabilityArmor and the ledger: drop thresholds, the rarity tables, the catalogue pick, the
// fixed end-of-stage rewards and chests, and the ledger credit on the return to the hub.
#include "ItemsFixture.h"
#include "core/GameState.h"

#include "core/UIScript.h"
#include "items/ItemList.h"
#include "items/ItemRarity.h"
#include "items/ProbabilityArmor.h"

#include "platform/Random.h"

namespace {
// The registry slots created since the game data, i.e. the variants won.
std::vector<StoreItem> Won(const StoreData& store)
{
    std::vector<StoreItem> out;
    for (const StoreItem& s : store.items)
        if (!s.IsFree() && s.lvl > 1)
            out.push_back(s);
    return out;
}

const CatalogueEntry* EntryOf(const StoreItem& s)
{
    return ItemCatalogue::Main().Find(StoreData::BaseId(s.name, s.lvl));
}
}

class Loot : public ItemsFixture { };

TEST_F(Loot, DropThresholdFollowsStageLevelAndRunes)
{
    struct Case {
        int level;
        bool rune;
        int threshold;
    };
    const Case cases[] = { { 9, false, 15 }, { 10, false, 8 }, { 9, true, 22 }, { 10, true, 15 }, { 1, false, 15 } };
    Random::InitState(7);
    for (const Case& c : cases) {
        GameState::lvlGeneral = c.level;
        GameState::isActiveRune = { c.rune, false, false };
        ItemList::Clear();
        int drops = 0;
        for (int i = 0; i < 3000; ++i) {
            const size_t before = ItemList::itemType.size();
            ProbabilityArmor::AddItemInList(c.level, false);
            const bool dropped = ItemList::itemType.size() > before;
            ASSERT_EQ(dropped, ProbabilityArmor::chance <= c.threshold) << "level " << c.level << " roll " << ProbabilityArmor::chance;
            ASSERT_EQ(dropped, !ProbabilityArmor::equipName.empty());
            drops += dropped;
        }
        EXPECT_NEAR(drops / 3000.0, c.threshold / 100.0, 0.02) << "level " << c.level;
        EXPECT_EQ(ItemList::itemRarity.size(), ItemList::itemType.size());
        EXPECT_EQ(ItemList::itemLvl.size(), ItemList::itemType.size());
    }
}

TEST_F(Loot, ASureDropAlwaysNotesAnItem)
{
    GameState::lvlGeneral = 40;
    for (int i = 0; i < 200; ++i)
        ProbabilityArmor::AddItemInList(42, true);
    ASSERT_EQ(ItemList::itemType.size(), 200u);
    for (size_t i = 0; i < 200; ++i) {
        EXPECT_EQ(ItemList::itemLvl[i], 42);
        const std::string& t = ItemList::itemType[i];
        EXPECT_TRUE(t == "Helmet" || t == "Armor" || t == "Shield" || t == "Sword" || t == "Bow") << t;
    }
    const std::string last = ItemList::itemType.back();
    EXPECT_EQ(ProbabilityArmor::typeFotHits, last == "Sword" || last == "Bow" ? "Weapon" : last);
    EXPECT_EQ(ProbabilityArmor::equipName,
        ItemRarity::Color(ItemList::itemRarity.back()) + ItemList::itemRarity.back() + " " + last + "</color>");
}

TEST_F(Loot, RarityTablesSwitchRowsAtDifferentLevels)
{
    struct Case {
        int level;
        bool epic;
        int roll;
        const char* a;
        const char* b;
    };
    const Case cases[] = {
        // At 10 table A is on its upper row, table B still on its lower one.
        { 10, true, 91, "Epic", "Legendary" },
        { 10, true, 92, "Legendary", "Legendary" },
        { 10, true, 85, "Epic", "Epic" },
        { 10, true, 86, "Epic", "Legendary" },
        { 9, false, 60, "Common", "Rare" },
        { 9, false, 93, "Epic", "Legendary" },
        { 9, false, 94, "Legendary", "Legendary" },
        { 10, false, 65, "Common", "Rare" },
        { 11, false, 60, "Common", "Common" },
        { 11, false, 94, "Epic", "Epic" },
        { 11, true, 35, "Common", "Common" },
        { 11, true, 36, "Common", "Rare" },
        { 11, false, 100, "Legendary", "Legendary" },
        { 3, false, 1, "Common", "Common" },
    };
    for (const Case& c : cases) {
        GameState::lvlGeneral = c.level;
        GameState::isActiveRune = { false, c.epic, false };
        EXPECT_EQ(ProbabilityArmor::RarityA(c.roll), c.a) << c.level << " " << c.epic << " " << c.roll;
        EXPECT_EQ(ProbabilityArmor::RarityB(c.roll), c.b) << c.level << " " << c.epic << " " << c.roll;
    }
}

TEST_F(Loot, ABowNotedInTheLedgerIsCreditedAsAWeaponBow)
{
    Build();
    GameState::lvlGeneral = 4;
    ItemList::Note("Rare", "Bow", 4);
    ProbabilityArmor::ArmorAsReward(ItemList::itemType[0], ItemList::itemRarity[0], false);
    auto won = Won(Store());
    ASSERT_EQ(won.size(), 1u);
    EXPECT_EQ(won[0].type, "Weapon");
    EXPECT_EQ(won[0].subtype, "Bow");
    EXPECT_EQ(won[0].lvl, 4);
    EXPECT_EQ(EntryOf(won[0])->itemClass, ItemCatalogue::ClassBow);
    EXPECT_EQ(EntryOf(won[0])->rarity, 1);
    EXPECT_EQ(Inventory::CountItem(won[0].name), 1);
    EXPECT_EQ(ProbabilityArmor::typeFinal, "Weapon");
    EXPECT_EQ(ProbabilityArmor::rarityFinal, "Rare");
    EXPECT_EQ(ProbabilityArmor::lvlFinal, 4);
    EXPECT_EQ(ProbabilityArmor::equipName, "<color=#4796FF>Rare Bow</color>");
}

TEST_F(Loot, TheFinalRewardIsFixedUpToLevelElevenThenRolls)
{
    Build();
    for (int level : { 2, 11 }) {
        GameState::lvlGeneral = level;
        ProbabilityArmor::FinalReward(GameState::lvlGeneral);
        EXPECT_EQ(ProbabilityArmor::typeFinal, "Helmet");
        EXPECT_EQ(ProbabilityArmor::rarityFinal, "Rare");
        EXPECT_EQ(ProbabilityArmor::lvlFinal, level);
    }
    auto won = Won(Store());
    ASSERT_EQ(won.size(), 2u);
    for (const StoreItem& s : won) {
        EXPECT_EQ(EntryOf(s)->type, ItemCatalogue::TypeHelmet);
        EXPECT_EQ(EntryOf(s)->rarity, 1);
    }
    // From 12 the chest rolls with table B; the fixed-reward results stay as they were.
    GameState::lvlGeneral = 12;
    UIScript::isNotifInventory = false;
    ProbabilityArmor::FinalReward(GameState::lvlGeneral);
    EXPECT_EQ(ProbabilityArmor::lvlFinal, 11);
    EXPECT_TRUE(UIScript::isNotifInventory);
    won = Won(Store());
    ASSERT_EQ(won.size(), 3u);
    EXPECT_EQ(won.back().lvl, 12);
    EXPECT_EQ(ProbabilityArmor::typeFotHits, won.back().type);
    // Nothing below level 1.
    GameState::lvlGeneral = 0;
    ProbabilityArmor::FinalReward(GameState::lvlGeneral);
    EXPECT_EQ(Won(Store()).size(), 3u);
}

TEST_F(Loot, ABoughtChestGivesItsRarityOneLevelAboveTheHighest)
{
    Build();
    GameState::lvlMax = 7;
    ProbabilityArmor::GetArmorChest("Legendary");
    auto won = Won(Store());
    ASSERT_EQ(won.size(), 1u);
    EXPECT_EQ(won[0].lvl, 8);
    EXPECT_EQ(EntryOf(won[0])->rarity, 3);
    EXPECT_EQ(ProbabilityArmor::equipName, "<color=#FFA00D>Legendary " + won[0].type + "</color>");
}

TEST_F(Loot, EveryMatchingEntryCanBePicked)
{
    Random::InitState(3);
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i)
        seen.insert(ProbabilityArmor::PickFromCatalogue(2, ItemCatalogue::TypeWeapon, ItemCatalogue::ClassBow));
    EXPECT_EQ(seen.size(), 2u);
    for (const std::string& id : seen) {
        const CatalogueEntry* e = ItemCatalogue::Main().Find(id);
        EXPECT_EQ(e->itemClass, ItemCatalogue::ClassBow);
        EXPECT_EQ(e->rarity, 2);
    }
}

TEST_F(Loot, ASearchThatFindsNothingGrantsNothingAndSaysWhat)
{
    Build();
    ItemCatalogue saved = ItemCatalogue::Main();
    ItemCatalogue onlySwords;
    onlySwords.items.push_back(saved.items[0]);
    ItemCatalogue::SetMain(onlySwords);
    ProbabilityArmor::ArmorAsReward("Helmet", "Epic", false);
    ItemCatalogue::SetMain(saved);
    EXPECT_TRUE(Won(Store()).empty());
    EXPECT_TRUE(Log::Contains("ProbabilityArmor: no catalogue entry of rarity Epic (2) and type Helmet (9)"));
    EXPECT_EQ(ProbabilityArmor::typeFinal, "Helmet");
}

TEST_F(Loot, ACraftGrantUsesTheCraftLevelAndNothingInTheArena)
{
    Build();
    ProbabilityArmor::craftLvl = 6;
    ProbabilityArmor::lvlFinal = 0;
    ProbabilityArmor::ArmorAsReward("Sword", "Common", true);
    auto won = Won(Store());
    ASSERT_EQ(won.size(), 1u);
    EXPECT_EQ(won[0].lvl, 6);
    EXPECT_EQ(ProbabilityArmor::lvlFinal, 0);
    GameState::arena = true;
    ProbabilityArmor::craftLvl = 7;
    ProbabilityArmor::ArmorAsReward("Sword", "Common", true);
    EXPECT_EQ(Won(Store()).size(), 1u);
}

TEST(LevelScaling, SinglePrecisionStepByStep)
{
    StoreItem one;
    one.name = "X[1]";
    one.lvl = 1;
    one.damage = 10;
    one.agility = 5;
    const StoreItem three = StoreData::Scaled(one, 3);
    EXPECT_EQ(three.damage, 14.400001f);
    EXPECT_EQ(three.agility, 6.3845f);
    EXPECT_EQ(three.def, 0.f);
    EXPECT_EQ(three.intellect, 0.f);
    EXPECT_EQ(StoreData::Scaled(one, 10).damage, 51.597824f);
    EXPECT_EQ(StoreData::Scaled(one, 5).damage, 20.736002f);
    EXPECT_EQ(StoreData::Scaled(one, 1).damage, 10.f);
}

TEST(VariantNames, GetMinLengthIsTheLengthOfTheLevelSuffix)
{
    const std::pair<int, int> cases[] = { { 1, 3 }, { 9, 3 }, { 10, 4 }, { 99, 4 }, { 100, 5 }, { 1000, 5 } };
    for (auto [lvl, length] : cases)
        EXPECT_EQ(StoreData::GetMinLength(lvl), length) << lvl;
}

TEST(VariantNames, BaseIdentifierStripsTheLevelSuffix)
{
    struct Case {
        int lvl;
        const char* base;
    };
    for (Case c : { Case { 9, "Sword" }, Case { 12, "Sword" }, Case { 100, "Sword" }, Case { 1, "HelmetRare2" } }) {
        const std::string variant = StoreData::VariantName(c.base, c.lvl);
        EXPECT_EQ(StoreData::BaseId(variant, c.lvl), c.base) << variant;
    }
    EXPECT_EQ(StoreData::BaseId("Sword[12]", 12), "Sword");
    EXPECT_EQ(StoreData::BaseId("Sword[100]", 100), "Sword");
    EXPECT_EQ(StoreData::BaseId("Sword[9]", 9), "Sword");
    EXPECT_EQ(StoreData::BaseId("[1", 1), "");
}
