// The game's item data: the embedded tables match data/items, and the catalogue, templates and
// registry hold what the loot rolls and the store rely on.
#include "ItemsFixture.h"

#include "content/items/ItemArt.h"
#include "content/items/ItemDataText.h"
#include "items/InventoryComponent.h"
#include "items/ItemRarity.h"

#include "platform/Prefabs.h"
#include "platform/SpriteLibrary.h"

#include <fstream>
#include <set>
#include <sstream>

namespace {
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
}

TEST(ItemData, EmbeddedTablesMatchTheDataFiles)
{
    EXPECT_EQ(ItemDataText::Catalogue(), ReadFile(SourceDir() + "/data/items/catalogue.json"))
        << "run scripts/embed-data after editing data/items";
    EXPECT_EQ(ItemDataText::Registry(), ReadFile(SourceDir() + "/data/items/registry.json"))
        << "run scripts/embed-data after editing data/items";
}

class ItemDataContent : public ItemsFixture { };

TEST_F(ItemDataContent, CatalogueCoversEveryRarityTypeAndWeaponClassTwice)
{
    const ItemCatalogue& c = ItemCatalogue::Main();
    struct Kind {
        int type;
        int itemClass;
    };
    const Kind kinds[] = { { 9, 0 }, { 8, 0 }, { 7, 0 }, { 6, 2 }, { 6, 7 } };
    for (int rarity : { -1, 1, 2, 3 }) {
        for (Kind k : kinds) {
            int n = 0;
            for (const CatalogueEntry& e : c.items)
                n += e.rarity == rarity && e.type == k.type && (k.type != 6 || e.itemClass == k.itemClass);
            EXPECT_GE(n, 2) << "rarity " << rarity << " type " << k.type << " class " << k.itemClass;
        }
    }
    ASSERT_GE(c.items.size(), 4u);
    EXPECT_EQ(c.items[0].type, ItemCatalogue::TypeWeapon);
    EXPECT_EQ(c.items[0].itemClass, ItemCatalogue::ClassSword);
    EXPECT_EQ(c.items[1].type, ItemCatalogue::TypeShield);
    EXPECT_EQ(c.items[2].type, ItemCatalogue::TypeArmor);
    EXPECT_EQ(c.items[3].type, ItemCatalogue::TypeHelmet);
    std::set<std::string> ids;
    for (const CatalogueEntry& e : c.items)
        EXPECT_TRUE(ids.insert(e.id).second) << "duplicate id " << e.id;
}

TEST_F(ItemDataContent, EveryItemHasATemplateArtAndALevelOneVariant)
{
    const StoreData& store = StoreData::Asset("Store");
    for (const CatalogueEntry& e : ItemCatalogue::Main().items) {
        auto* t = InventoryComponent::Load("Prefab/" + e.id);
        ASSERT_NE(t, nullptr) << e.id;
        EXPECT_EQ(t->icon.name, ItemArt::IconName(e.id));
        EXPECT_FALSE(ItemArt::Paint(t->icon.name).empty());
        EXPECT_FALSE(ItemArt::Paint(ItemArt::RigName(e.spriteId)).empty());
        const StoreItem* one = store.LevelOne(e.id);
        ASSERT_NE(one, nullptr) << e.id;
        EXPECT_FALSE(one->namepublic.empty());
        EXPECT_EQ(one->itemTemplate.get(), t);
        EXPECT_EQ(one->type, ItemCatalogue::TypeName(e.type));
    }
    // Each icon's silhouette and colour tell the entries apart.
    std::set<std::vector<uint32_t>> looks;
    for (const CatalogueEntry& e : ItemCatalogue::Main().items)
        looks.insert(ItemArt::Paint(ItemArt::IconName(e.id)).pixels);
    EXPECT_EQ(looks.size(), ItemCatalogue::Main().items.size());
}

TEST_F(ItemDataContent, RegistryHasThePotionAndRoomForALongGame)
{
    const StoreData& store = StoreData::Asset("Store");
    const int potion = store.IndexOf("HealthPotion");
    ASSERT_GE(potion, 0);
    EXPECT_FALSE(store.items[static_cast<size_t>(potion)].description.empty());
    EXPECT_NE(InventoryComponent::Load("Prefab/HealthPotion"), nullptr);
    int free = 0;
    bool gap = false;
    for (const StoreItem& s : store.items) {
        if (s.IsFree())
            ++free;
        else
            gap = gap || free > 0;
    }
    EXPECT_GE(free, 2000);
    EXPECT_FALSE(gap) << "the game data fills the first slots without gaps";
}

TEST_F(ItemDataContent, RaritiesFeelDifferent)
{
    // Within one kind, each rarity's best base stat is above the one below it.
    const StoreData& store = StoreData::Asset("Store");
    for (int type : { 9, 8, 7, 6 }) {
        float previous = -1;
        for (int rarity : { -1, 1, 2, 3 }) {
            float best = 0;
            for (const CatalogueEntry& e : ItemCatalogue::Main().items) {
                if (e.type != type || e.rarity != rarity)
                    continue;
                const StoreItem* s = store.LevelOne(e.id);
                best = std::max({ best, s->damage, s->def });
            }
            EXPECT_GT(best, previous) << "type " << type << " rarity " << rarity;
            previous = best;
        }
    }
}

TEST(ItemData, CatalogueFileErrorsNameTheEntryAndKeepTheCatalogue)
{
    struct Case {
        const char* text;
        const char* fragment;
    };
    const Case cases[] = {
        { "[", "not a JSON object" },
        { "{}", "data/items/catalogue.json: entries: missing" },
        { R"({"entries":[{"spriteId":"a","rarity":1,"type":9}]})",
            "data/items/catalogue.json: entries[0].id: missing" },
        { R"({"entries":[{"id":"a","spriteId":"a","rarity":"x","type":9}]})",
            "data/items/catalogue.json: entries[0].rarity: must be a whole number" },
        { R"({"entries":[{"id":"a","spriteId":"a","rarity":1,"type":9,"size":"size9x9"}]})",
            "data/items/catalogue.json: entries[0].size: is \"size9x9\", not a shape name" },
        { R"({"entries":[{"id":"a","spriteId":"a","rarity":1,"type":9,"limit":0}]})",
            "data/items/catalogue.json: entries[0].limit: is 0; must be from 1 to 1000000" },
        { R"({"entries":[],"templates":[{"id":""}]})",
            "data/items/catalogue.json: templates[0].id: must not be empty" },
    };
    for (const Case& c : cases) {
        ItemCatalogue out;
        out.items.push_back({ "keep", "keep", 1, 9, 0 });
        std::string error;
        EXPECT_FALSE(ItemCatalogue::FromJson(c.text, out, error)) << c.text;
        EXPECT_NE(error.find(c.fragment), std::string::npos) << c.text << " gave " << error;
        EXPECT_EQ(out.items.size(), 1u);
    }
}

TEST(ItemData, RegistryFileErrorsNameTheEntry)
{
    struct Case {
        const char* text;
        const char* fragment;
    };
    const Case cases[] = {
        { "7", "not a JSON object" },
        { R"({"items":{}})", "data/items/registry.json: items: must be a list" },
        { R"({"items":[{"name":"a[1]","namepublic":"A","damage":"x"}]})",
            "data/items/registry.json: items[0].damage: must be a number" },
        { R"({"items":[{"name":"","namepublic":"A"}]})", "must not be empty" },
        { R"({"freeSlots":-1,"items":[]})",
            "data/items/registry.json: freeSlots: is -1; must be from 0 to 100000" },
        { R"({"freeSlots":200000,"items":[]})",
            "data/items/registry.json: freeSlots: is 200000; must be from 0 to 100000" },
    };
    for (const Case& c : cases) {
        StoreData out;
        std::string error;
        EXPECT_FALSE(StoreData::FromJson(c.text, out, error)) << c.text;
        EXPECT_NE(error.find(c.fragment), std::string::npos) << c.text << " gave " << error;
    }
    StoreData ok;
    std::string error;
    ASSERT_TRUE(StoreData::FromJson(
        R"({"storeName":"S","freeSlots":3,"items":[{"name":"a[1]","namepublic":"A","lvl":1}]})", ok, error));
    EXPECT_EQ(ok.items.size(), 4u);
    EXPECT_EQ(ok.FirstFree(), 1);
}

TEST(ItemRarityNames, ColoursCodesAndIndexes)
{
    EXPECT_EQ(ItemRarity::Colored("Rare"), "<color=#4796FF>Rare</color>");
    EXPECT_EQ(ItemRarity::Color("Common"), "<color=green>");
    EXPECT_EQ(ItemRarity::Color("Epic"), "<color=#F848FF>");
    EXPECT_EQ(ItemRarity::Color("Legendary"), "<color=#FFA00D>");
    EXPECT_EQ(ItemRarity::CatalogueCode("Common"), -1);
    EXPECT_EQ(ItemRarity::CatalogueCode("Legendary"), 3);
    EXPECT_EQ(ItemRarity::CatalogueCode("Mythic"), 0);
    EXPECT_EQ(ItemRarity::FromCode(0), "");
    EXPECT_EQ(ItemRarity::Index("Epic"), 2);
    EXPECT_EQ(ItemRarity::Colored("Mythic"), "");
}
