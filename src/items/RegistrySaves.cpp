/*
 * Copies registry slots to and from the key-value store, one key per field with the slot index at
 * its end. Write and Read share the key names, so a name changed in one must change in the other.
 * Description, count and item template are not saved; Read finds the template again from the
 * restored name and level.
 */
#include "items/RegistrySaves.h"

#include "core/GameGPS.h"
#include "items/InventoryComponent.h"
#include "items/StoreData.h"

#include <string>

namespace {
std::string Key(const char* family, int i)
{
    return family + std::to_string(i);
}
}

void RegistrySaves::Write(const StoreData& store, int i)
{
    const StoreItem& s = store.items[static_cast<size_t>(i)];
    GameGPS::SetString(Key("savedName", i), s.name);
    GameGPS::SetString(Key("savedNamePublic", i), s.namepublic);
    GameGPS::SetFloat(Key("savedAgility", i), s.agility);
    GameGPS::SetFloat(Key("savedDamage", i), s.damage);
    GameGPS::SetFloat(Key("savedIntellect", i), s.intellect);
    GameGPS::SetFloat(Key("savedDef", i), s.def);
    GameGPS::SetInt(Key("savedLvl", i), s.lvl);
    GameGPS::SetString(Key("savedType", i), s.type);
    GameGPS::SetString(Key("savedSubtype", i), s.subtype);
}

void RegistrySaves::Read(StoreData& store)
{
    for (size_t i = 0; i < store.items.size(); ++i) {
        const int n = static_cast<int>(i);
        // A slot whose saved level is 0 keeps what it already holds, and the loop goes on past it.
        if (GameGPS::GetInt(Key("savedLvl", n)) != 0) {
            StoreItem& slot = store.items[i];
            slot.name = GameGPS::GetString(Key("savedName", n));
            slot.namepublic = GameGPS::GetString(Key("savedNamePublic", n));
            slot.agility = GameGPS::GetFloat(Key("savedAgility", n));
            slot.damage = GameGPS::GetFloat(Key("savedDamage", n));
            slot.intellect = GameGPS::GetFloat(Key("savedIntellect", n));
            slot.def = GameGPS::GetFloat(Key("savedDef", n));
            slot.lvl = GameGPS::GetInt(Key("savedLvl", n));
            slot.type = GameGPS::GetString(Key("savedType", n));
            slot.subtype = GameGPS::GetString(Key("savedSubtype", n));
            // Needs the name and level restored above: "Helm[12]" at level 12 loses four
            // characters and gives "Helm".
            slot.itemTemplate = InventoryComponent::Of(StoreData::BaseId(slot.name, slot.lvl));
        }
        // Tested after the restore, so a slot that was empty in memory but has saved data is
        // filled first and does not end the loop.
        if (store.items[i].name.empty())
            break;
    }
}
