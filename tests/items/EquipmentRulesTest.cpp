// The equipment rules on their own: which slot a new item empties (a bow needs both hands),
// read from the saved slot keys and the registry.
#include "ItemsFixture.h"

#include "items/EquipmentRules.h"

#include <optional>

namespace {
class EquipmentRulesTest : public ItemsFixture { };

TEST_F(EquipmentRulesTest, ABowAndAShieldNeverStayOnTogether)
{
    using R = EquipmentRules;
    Build();
    const ItemCatalogue& c = ItemCatalogue::Main();
    const std::string bowId = FirstId(-1, ItemCatalogue::TypeWeapon, ItemCatalogue::ClassBow);
    const std::string swordId = FirstId(-1, ItemCatalogue::TypeWeapon, ItemCatalogue::ClassSword);
    Shop().GetEquip(bowId, 2, "Weapon", "Bow");
    Shop().GetEquip(swordId, 2, "Weapon", "Sword");
    StoreItem bow = *Store().Find(StoreData::VariantName(bowId, 2));
    StoreItem sword = *Store().Find(StoreData::VariantName(swordId, 2));
    StoreItem shield;
    shield.type = "Shield";
    StoreItem helmet;
    helmet.type = "Helmet";

    struct Case {
        const char* what;
        const StoreItem* wearing; // in the weapon slot, or null for an empty one
        bool shieldOn;
        R::Slot slot;
        const StoreItem* item;
        std::optional<R::Slot> pushedOut;
    };
    const Case cases[] = {
        { "a shield beside a bow", &bow, false, R::Shield, &shield, R::Weapon },
        { "a shield beside a sword", &sword, false, R::Shield, &shield, std::nullopt },
        { "a shield with no weapon", nullptr, false, R::Shield, &shield, std::nullopt },
        { "a bow beside a shield", &sword, true, R::Weapon, &bow, R::Shield },
        { "a bow with no shield", &sword, false, R::Weapon, &bow, std::nullopt },
        { "a sword beside a shield", &bow, true, R::Weapon, &sword, std::nullopt },
        { "a helmet beside both", &bow, true, R::Helmet, &helmet, std::nullopt },
    };
    for (const Case& k : cases) {
        if (k.wearing) {
            R::WriteName(R::Weapon, k.wearing->name);
            R::WriteFilled(R::Weapon, c.IndexOf(StoreData::BaseId(k.wearing->name, k.wearing->lvl)));
        } else {
            R::WriteEmpty(R::Weapon);
        }
        if (k.shieldOn)
            R::WriteFilled(R::Shield, 1);
        else
            R::WriteEmpty(R::Shield);
        EXPECT_EQ(R::PushedOut(k.slot, *k.item, Store(), c), k.pushedOut) << k.what;
    }
    // A saved weapon whose variant the registry does not hold is no bow.
    R::WriteName(R::Weapon, "NoSuchBow[2]");
    R::WriteFilled(R::Weapon, c.IndexOf(bowId));
    EXPECT_EQ(R::PushedOut(R::Shield, shield, Store(), c), std::nullopt);
}
}
