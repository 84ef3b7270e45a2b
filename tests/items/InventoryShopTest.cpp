// The equipment store: the registry and its persistence, the starting equipment, equipping with
// the bow/shield rule, unequipping, the item panel and disassembly; after every change the main
// stats are the sum of what is equipped.
#include "ItemsFixture.h"

#include "combat/ActiveSpellManager.h"
#include "core/Currency.h"
#include "items/EquipIcon.h"
#include "items/ItemRarity.h"

#include <array>

// The tests follow one path. Build sets up the shop and loads what is saved, so keys that a test
// wants loaded are written before it. Grant puts a unit in the bag, Select picks it, and Equip or
// Disassemble acts on that pick. The tests that call Build(true) count on the starting equipment
// being worn.
class EquipmentStore : public ItemsFixture {
protected:
    // Adds up damage, def, agility and intellect over the four slots, in the order MainStats uses,
    // so that the two arrays can be compared index by index. An empty slot adds nothing.
    std::array<float, 4> EquippedSum()
    {
        std::array<float, 4> sum {};
        for (int s = 0; s < 4; ++s) {
            EquipIcon* state = Shop().SlotState(static_cast<InventoryShop::Slot>(s));
            if (!state->isEquip)
                continue;
            const StoreItem* item = Store().Find(state->nameIcon);
            // EXPECT_NE reports a missing item and carries on, and ASSERT_NE cannot be used in a
            // function that returns a value, so the null check below is what stops the reads that
            // follow.
            EXPECT_NE(item, nullptr) << state->nameIcon;
            if (!item)
                continue;
            sum[0] += item->damage;
            sum[1] += item->def;
            sum[2] += item->agility;
            sum[3] += item->intellect;
        }
        return sum;
    }

    // Compares the stats the game keeps with a sum worked out afresh from the slots, with 1e-4
    // allowed for float rounding. The text in when tells which step of a test broke the rule.
    void ExpectInvariant(const char* when)
    {
        const auto main = MainStats();
        const auto sum = EquippedSum();
        for (size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(main[i], sum[i], 1e-4) << when << ", stat " << i;
    }

    // Grants one unit of an item and selects it as the bag panel would.
    std::string Grant(const std::string& id, int lvl)
    {
        // The id has to be in the catalogue, because the entry is used at once; the test for an
        // unknown identifier calls GetEquip directly. Only weapons pass a subtype: "Bow" for the
        // bow class, "Sword" for any other.
        const CatalogueEntry* e = ItemCatalogue::Main().Find(id);
        const bool weapon = e->type == ItemCatalogue::TypeWeapon;
        Shop().GetEquip(id, lvl, ItemCatalogue::TypeName(e->type),
            weapon ? (e->itemClass == ItemCatalogue::ClassBow ? "Bow" : "Sword") : "");
        return StoreData::VariantName(id, lvl);
    }

    // The variant needs an icon in the bag, so it is granted, or taken off, before it is selected.
    void Select(const std::string& variant) { Shop().ItemInfo(Bag().IconOf(variant)); }

    // The tests rely on the first four catalogue entries: 0 is a sword, 1 a shield, 2 an armor and
    // 3 a helmet.
    std::string Id(int index) { return ItemCatalogue::Main().items[static_cast<size_t>(index)].id; }
};

TEST_F(EquipmentStore, ASecondUnitMakesNoNewSlot)
{
    Build();
    // Registry slots belong to variants, not to units. The first level-5 unit takes a new slot,
    // and the second only raises the count in the bag.
    const int firstFree = Store().FirstFree();
    const std::string v = Grant(Id(0), 5);
    EXPECT_EQ(Store().FirstFree(), firstFree + 1);
    Grant(Id(0), 5);
    EXPECT_EQ(Store().FirstFree(), firstFree + 1);
    EXPECT_EQ(Inventory::CountItem(v), 2);
    // A level-1 unit uses the game data's slot.
    Grant(Id(0), 1);
    EXPECT_EQ(Store().FirstFree(), firstFree + 1);
    EXPECT_EQ(Inventory::CountItem(Id(0) + "[1]"), 1);
}

TEST_F(EquipmentStore, ALevelFiveItemScalesFromLevelOneAndIsSavedUnderNineKeys)
{
    Build();
    ASSERT_EQ(Store().LevelOne(Id(0))->damage, 10.f);
    // Read before the grant, because this is the slot the new variant will take. The same index
    // ends each of its saved keys.
    const int i = Store().FirstFree();
    const std::string v = Grant(Id(0), 5);
    const StoreItem& slot = Store().items[static_cast<size_t>(i)];
    EXPECT_EQ(slot.name, v);
    // Each level multiplies the damage by 1.2: 10, 12, 14.4, 17.28 and then 20.736 at level 5. The
    // exact comparison also pins the float rounding.
    EXPECT_EQ(slot.damage, 20.736002f);
    EXPECT_EQ(slot.namepublic, Store().LevelOne(Id(0))->namepublic);
    EXPECT_EQ(InventoryShop::nameItem, slot.namepublic);
    const std::string n = std::to_string(i);
    EXPECT_EQ(GameGPS::GetString("savedName" + n), v);
    EXPECT_EQ(GameGPS::GetInt("savedLvl" + n), 5);
    EXPECT_EQ(GameGPS::GetString("savedType" + n), "Weapon");
    EXPECT_EQ(GameGPS::GetString("savedSubtype" + n), "Sword");
    EXPECT_NEAR(GameGPS::GetFloat("savedDamage" + n), 20.736002f, 1e-4);
    EXPECT_TRUE(GameGPS::HasKey("savedNamePublic" + n));
    EXPECT_TRUE(GameGPS::HasKey("savedAgility" + n));
    EXPECT_TRUE(GameGPS::HasKey("savedIntellect" + n));
    EXPECT_TRUE(GameGPS::HasKey("savedDef" + n));
}

TEST_F(EquipmentStore, LoadingStopsAfterTheFirstEmptyName)
{
    // The registry is not built yet, so the first free slot is taken from the game data.
    const int free = StoreData::Asset("Store").FirstFree();
    auto save = [](int i, const std::string& name, int lvl) {
        const std::string n = std::to_string(i);
        GameGPS::SetString("savedName" + n, name);
        GameGPS::SetString("savedNamePublic" + n, "Saved " + name);
        GameGPS::SetInt("savedLvl" + n, lvl);
        GameGPS::SetFloat("savedDamage" + n, 3.5f);
        GameGPS::SetString("savedType" + n, "Helmet");
    };
    save(free, "HelmetRare1[4]", 4);
    // Slot free + 1 has no saved name, so loading ends there and this record is not read.
    save(free + 2, "HelmetRare1[6]", 6);
    // A game-data slot with a saved level is overwritten; one without keeps its content.
    save(0, "SwordCommon1[1]", 1);
    // A copy made before Build, so that slot 1 can be compared with what it held before loading.
    const StoreItem second = StoreData::Asset("Store").items[1];
    Build();
    EXPECT_EQ(Store().items[static_cast<size_t>(free)].name, "HelmetRare1[4]");
    EXPECT_EQ(Store().items[static_cast<size_t>(free)].damage, 3.5f);
    // The saved keys hold no template, so loading has to attach one to the restored slot.
    EXPECT_NE(Store().items[static_cast<size_t>(free)].itemTemplate.get(), nullptr);
    EXPECT_TRUE(Store().items[static_cast<size_t>(free + 2)].name.empty());
    EXPECT_EQ(Store().items[0].namepublic, "Saved SwordCommon1[1]");
    EXPECT_EQ(Store().items[1].name, second.name);
    EXPECT_EQ(Store().items[1].damage, second.damage);
}

TEST_F(EquipmentStore, TheFirstEntryGivesThePotionAndTheStartingEquipment)
{
    Build(true, true);
    EXPECT_EQ(Inventory::CountItem("HealthPotion"), 1);
    const char* names[4] = { "helmetName", "armorName", "shieldName", "weaponName" };
    // These arrays run in Slot order: helmet, armor, shield, weapon. The catalogue indexes
    // therefore count down from 3 to 0.
    const int indexes[4] = { 3, 2, 1, 0 };
    const char* indexKeys[4] = { "HelmetEquip", "ArmorEquip", "ShieldEquip", "WeaponEquip" };
    for (int s = 0; s < 4; ++s) {
        EquipIcon* state = Shop().SlotState(static_cast<InventoryShop::Slot>(s));
        EXPECT_TRUE(state->isEquip);
        EXPECT_EQ(state->nameIcon, Id(indexes[s]) + "[1]");
        EXPECT_EQ(GameGPS::GetString(names[s]), state->nameIcon);
        EXPECT_EQ(GameGPS::GetInt(indexKeys[s]), indexes[s]);
    }
    // The default is true, so this holds only if false was really written under the key.
    EXPECT_FALSE(GameGPS::GetBool("isFirstEnter", true));
    EXPECT_EQ(Class(), Warrior);
    EXPECT_EQ(Worn(CharacterRig::MeleeWeapon1HSlot),
        ItemCatalogue::RigSprite(ItemCatalogue::Main().items[0].spriteId));
    EXPECT_EQ(Worn(CharacterRig::HelmetSlot), ItemCatalogue::RigSprite(Id(3)));
    ExpectInvariant("after the first entry");
}

TEST_F(EquipmentStore, ABowPushesTheShieldOutAndAShieldPushesTheBowOut)
{
    Build(true, true);
    const std::string shield = Id(1) + "[1]";
    const std::string sword = Id(0) + "[1]";
    const std::string bow = Grant(FirstId(-1, ItemCatalogue::TypeWeapon, ItemCatalogue::ClassBow), 2);
    Select(bow);
    // One bow leaves the bag for the weapon slot. Two items come back: the sword it replaces and
    // the shield that cannot be worn with it.
    Shop().Equip();
    EXPECT_EQ(Inventory::CountItem(bow), 0);
    EXPECT_EQ(Inventory::CountItem(shield), 1);
    EXPECT_EQ(Inventory::CountItem(sword), 1);
    EXPECT_FALSE(GameGPS::GetBool("isShieldEquip"));
    EXPECT_FALSE(Shop().SlotState(InventoryShop::Shield)->isEquip);
    EXPECT_EQ(Shop().SlotState(InventoryShop::Weapon)->subtype, "Bow");
    EXPECT_EQ(Worn(CharacterRig::ShieldSlot), "");
    EXPECT_NE(Worn(CharacterRig::BowSlot), "");
    EXPECT_EQ(Class(), Archer);
    ExpectInvariant("after the bow");

    Select(shield);
    // The shield pushes the bow out but does not bring the sword back, so the weapon slot stays
    // empty until the sword is equipped further down.
    Shop().Equip();
    EXPECT_EQ(Inventory::CountItem(bow), 1);
    EXPECT_EQ(Inventory::CountItem(shield), 0);
    EXPECT_FALSE(GameGPS::GetBool("isWeaponEquip"));
    EXPECT_FALSE(Shop().SlotState(InventoryShop::Weapon)->isEquip);
    EXPECT_EQ(Worn(CharacterRig::BowSlot), "");
    EXPECT_EQ(Class(), Warrior);
    ExpectInvariant("after the shield");

    // A sword and a shield go together.
    Select(sword);
    Shop().Equip();
    EXPECT_TRUE(GameGPS::GetBool("isShieldEquip"));
    EXPECT_TRUE(GameGPS::GetBool("isWeaponEquip"));
    EXPECT_EQ(Inventory::CountItem(sword), 0);
    ExpectInvariant("after the sword");
}

TEST_F(EquipmentStore, ReplacingAnItemChangesTheStatsByTheDifference)
{
    Build(true);
    const auto before = MainStats();
    const std::string oldHelmet = Id(3) + "[1]";
    const std::string better = Grant(FirstId(2, ItemCatalogue::TypeHelmet), 3);
    Select(better);
    Shop().Equip();
    const StoreItem* o = Store().Find(oldHelmet);
    const StoreItem* n = Store().Find(better);
    const auto after = MainStats();
    // Index 1 is def and index 3 is intellect. Checking the difference catches a replacement that
    // adds the new item without taking off the old one.
    EXPECT_NEAR(after[1] - before[1], n->def - o->def, 1e-4);
    EXPECT_NEAR(after[3] - before[3], n->intellect - o->intellect, 1e-4);
    EXPECT_EQ(Inventory::CountItem(oldHelmet), 1);
    EXPECT_EQ(Inventory::CountItem(better), 0);
    EXPECT_EQ(GameGPS::GetString("helmetName"), better);
    // The saved index tells the catalogue entry but not the level, which is in helmetName, so the
    // two keys have to change together.
    EXPECT_EQ(GameGPS::GetInt("HelmetEquip"), ItemCatalogue::Main().IndexOf(FirstId(2, ItemCatalogue::TypeHelmet)));
    ExpectInvariant("after replacing the helmet");
}

TEST_F(EquipmentStore, UnequippingWritesOnlyTheFlag)
{
    Build(true, true);
    const std::string helmet = Id(3) + "[1]";
    // Clicking the slot puts the worn item in storeItem, which comes before EquipOff.
    Shop().Click("Helmet");
    EXPECT_EQ(Shop().storeItem.name, helmet);
    Shop().EquipOff();
    EXPECT_EQ(GameGPS::GetString("helmetName"), helmet);
    EXPECT_EQ(GameGPS::GetInt("HelmetEquip"), 3);
    EXPECT_FALSE(GameGPS::GetBool("isHelmetEquip"));
    EXPECT_EQ(Inventory::CountItem(helmet), 1);
    EXPECT_EQ(Worn(CharacterRig::HelmetSlot), "");
    ExpectInvariant("after unequipping");
    // StartEquip goes by the flag: the helmet's name and index are still saved, yet its slot stays
    // empty. This second run must not add the stats of the other items again, which the check
    // after it would show.
    Shop().StartEquip();
    EXPECT_FALSE(Shop().SlotState(InventoryShop::Helmet)->isEquip);
    EXPECT_TRUE(Shop().SlotState(InventoryShop::Armor)->isEquip);
    ExpectInvariant("after StartEquip");
}

TEST_F(EquipmentStore, ASavedVariantWithoutASlotLeavesTheSlotEmpty)
{
    GameGPS::SetBool("isArmorEquip", true);
    GameGPS::SetInt("ArmorEquip", 2);
    // No registry record was saved for level 9, so no slot carries this variant although its flag
    // and index are set.
    GameGPS::SetString("armorName", Id(2) + "[9]");
    Build();
    EXPECT_FALSE(Shop().SlotState(InventoryShop::Armor)->isEquip);
    EXPECT_TRUE(Log::Contains("InventoryShop: the saved Armor \"" + Id(2) + "[9]\" (catalogue 2) has no registry slot"));
    ExpectInvariant("after StartEquip");
}

TEST_F(EquipmentStore, AnUnknownIdentifierGrantsNothing)
{
    Build();
    const int free = Store().FirstFree();
    Shop().GetEquip("NoSuchThing", 3, "Helmet", "");
    EXPECT_EQ(Store().FirstFree(), free);
    // Build without arguments puts nothing in the bag, so an icon here could come only from the
    // refused grant.
    EXPECT_TRUE(Inventory::pIcon.empty());
    EXPECT_TRUE(Log::Contains("InventoryShop: no level-1 variant of \"NoSuchThing\" in the registry"));
}

TEST_F(EquipmentStore, AFullRegistryGrantsNothing)
{
    Build();
    // Takes up every free slot. The grant below uses level 7 because that variant needs a slot of
    // its own, while a level-1 unit would find the one from the game data.
    for (StoreItem& s : Store().items)
        if (s.IsFree()) {
            s.name = "x";
            s.namepublic = "x";
        }
    Shop().GetEquip(Id(0), 7, "Weapon", "Sword");
    EXPECT_EQ(Inventory::CountItem(Id(0) + "[7]"), 0);
    EXPECT_TRUE(Log::Contains("the registry is full"));
}

TEST_F(EquipmentStore, PanelComparesWithTheEquippedItem)
{
    StoreItem shown;
    shown.agility = 12;
    shown.damage = 12;
    shown.def = 20;
    StoreItem equipped;
    equipped.agility = 15;
    equipped.damage = 15;
    equipped.def = 20;
    equipped.intellect = 1;
    // The difference is shown minus equipped, so 12 against 15 gives a red -3. Equal values, such
    // as 20 and 20 for def, get no bracket, and a stat of 0 is still listed when the worn item has
    // 1.
    const std::string lines = InventoryShop::StatLines(shown, &equipped);
    EXPECT_NE(lines.find("\nAgility: <color=#83FBC5>12</color>(<color=red>-3)</color>"), std::string::npos) << lines;
    EXPECT_NE(lines.find("\nDamage: <color=#83FBC5>12</color>(<color=red>-3</color>)"), std::string::npos) << lines;
    EXPECT_NE(lines.find("\nDefense: <color=#83FBC5>20</color>\n"), std::string::npos) << lines;
    EXPECT_NE(lines.find("\nIntelligence: <color=#83FBC5>0</color>(<color=red>-1</color>)"), std::string::npos) << lines;
    // With the items swapped, a green +3 stands at the same offset, because the text before it has
    // the same length: 12 and 15 both take two digits.
    EXPECT_EQ(InventoryShop::StatLines(equipped, &shown).find("(<color=green>+3</color>)"), lines.find("(<color=red>-3</color>)"));
}

TEST_F(EquipmentStore, TheBagPanelShowsRarityLevelAndTheDisassemblyYield)
{
    Build(true);
    const std::string id = FirstId(1, ItemCatalogue::TypeArmor);
    const std::string v = Grant(id, 2);
    Select(v);
    EXPECT_EQ(Shop().infoTitle, Store().Find(v)->namepublic);
    EXPECT_EQ(Shop().infoBody.rfind("<color=#4796FF>Rare</color>\nLevel: 2\nDamage: ", 0), 0u) << Shop().infoBody;
    // Rarity 1 yields 25 parts. The number is known as soon as the item is selected, before
    // anything is taken apart.
    EXPECT_EQ(Shop().sparePartsNum, 25);
    EXPECT_EQ(Shop().itemToDisassemble, v);
    EXPECT_TRUE(Shop().buttonEquip->gameObject()->activeSelf());
    EXPECT_FALSE(Shop().buttonUnequip->gameObject()->activeSelf());
    // The potion shows its panel text and no equip buttons.
    Select("HealthPotion");
    EXPECT_EQ(Shop().infoBody, Store().Find("HealthPotion")->description);
    EXPECT_FALSE(Shop().buttonEquip->gameObject()->activeSelf());
}

TEST_F(EquipmentStore, DisassemblingALegendaryItemGivesPartsAndEssence)
{
    Build();
    const std::string v = Grant(FirstId(3, ItemCatalogue::TypeShield), 1);
    // With two units, the count of 1 below shows that one unit was taken and not the whole stack.
    Grant(FirstId(3, ItemCatalogue::TypeShield), 1);
    Select(v);
    EXPECT_EQ(Shop().rarityItem, "Legendary");
    Shop().Disassemble();
    EXPECT_EQ(Currency::spareParts, 65);
    EXPECT_EQ(Currency::legEssence, 1);
    EXPECT_EQ(Inventory::CountItem(v), 1);
    EXPECT_EQ(GameGPS::GetInt("DessItemsCount"), 1);
    // The yield is cleared after it has been paid out.
    EXPECT_EQ(Shop().sparePartsNum, 0);
}

TEST_F(EquipmentStore, TheCombatUnitWearsWhatIsEquipped)
{
    Build(true, true);
    auto* unit = player->GetComponent<CombatUnit>();
    auto* rig = player->GetComponent<CharacterRig>();
    const auto& items = ItemCatalogue::Main().items;
    // Helmet and armor sprites go by the item's id, shield and weapon sprites by its spriteId.
    EXPECT_EQ(rig->SlotSprite(CharacterRig::HelmetSlot), "items/rig/" + items[3].id);
    EXPECT_EQ(rig->SlotSprite(CharacterRig::ArmorSlot), "items/rig/" + items[2].id);
    EXPECT_EQ(rig->SlotSprite(CharacterRig::ShieldSlot), "items/rig/" + items[1].spriteId);
    EXPECT_EQ(rig->SlotSprite(CharacterRig::MeleeWeapon1HSlot), "items/rig/" + items[0].spriteId);
    EXPECT_EQ(unit->curClass, Warrior);
    const auto stats = MainStats();
    EXPECT_EQ(stats[0], ActiveSpellManager::mainDamage);
    ExpectInvariant("on a combat unit");

    const std::string bow = Grant(FirstId(1, ItemCatalogue::TypeWeapon, ItemCatalogue::ClassBow), 2);
    Select(bow);
    Shop().Equip();
    EXPECT_EQ(unit->curClass, Archer);
    // The shield, the sword and the bow use separate rig slots, so setting the bow's sprite does
    // not hide the other two; they have to be cleared.
    EXPECT_EQ(rig->SlotSprite(CharacterRig::ShieldSlot), "");
    EXPECT_EQ(rig->SlotSprite(CharacterRig::MeleeWeapon1HSlot), "");
    EXPECT_EQ(rig->SlotSprite(CharacterRig::BowSlot),
        "items/rig/" + ItemCatalogue::Main().Find(FirstId(1, ItemCatalogue::TypeWeapon, ItemCatalogue::ClassBow))->spriteId);
    EXPECT_FALSE(Log::Contains("sprite entries match"));
    ExpectInvariant("after the bow on a combat unit");
}

TEST_F(EquipmentStore, AnItemNoLongerInTheBagIsNotEquipped)
{
    Build(true);
    const std::string v = Grant(FirstId(2, ItemCatalogue::TypeArmor), 4);
    Select(v);
    // The unit goes after it was selected, so the shop still holds a pick that the bag no longer
    // backs. Equip has to look in the bag again.
    Inventory::UseItem(v, 1);
    const auto before = MainStats();
    Shop().Equip();
    EXPECT_EQ(GameGPS::GetString("armorName"), Id(2) + "[1]");
    // Compared exactly, because a refused Equip changes no stat at all.
    EXPECT_EQ(MainStats(), before);
    EXPECT_TRUE(Log::Contains("is not in the bag; nothing equipped"));
}
