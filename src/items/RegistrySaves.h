#pragma once

class StoreData;

// The variant registry in the save store. Registry slot i is saved under nine keys with i
// appended: "savedName", "savedNamePublic", "savedAgility", "savedDamage", "savedIntellect",
// "savedDef", "savedLvl", "savedType" and "savedSubtype"; a non-zero "savedLvl" + i marks slot
// i as saved.
class RegistrySaves {
public:
    // Writes slot i's nine keys from the slot.
    static void Write(const StoreData& store, int i);
    // Restores the saved slots from the front and gives each its item template, stopping after
    // the first slot that is left without a name.
    static void Read(StoreData& store);
};
