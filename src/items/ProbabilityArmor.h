#pragma once

#include "platform/Component.h"
#include "platform/Math.h"

#include <string>
#include <vector>

// The loot roller: the per-kill drop roll that notes loot in the stage ledger, the guaranteed
// end-of-stage roll, bought chests and granted rewards. One scene object sets `instance`; the
// rolls and their results are static, so any part can roll whether or not the object exists.
class ProbabilityArmor : public Component {
    struct Statics {
        ProbabilityArmor* instance { nullptr };
        std::string equipName {};
        std::string typeFotHits {};
        std::string typeFinal {};
        std::string rarityFinal {};
        int lvlFinal { 0 };
        int craftLvl { 1 };
        std::vector<int> armorList {};
        int chance { 0 };
        int c { 0 };
        int needRarity { 0 };
        int needType { 0 };
        int needClass { 0 };
    };
    static Statics statics;
    static const bool resetRegistered;

public:
    static inline ProbabilityArmor*& instance = statics.instance;
    // Announcement text of the last rolled item ("<color=#4796FF>Rare Helmet</color>"), "" when
    // the last roll dropped nothing.
    static inline std::string& equipName = statics.equipName;
    // Icon key of the last item for the floating text: "Helmet", "Armor", "Shield" or "Weapon".
    static inline std::string& typeFotHits = statics.typeFotHits;
    // Type ("Weapon" for weapons) and rarity of the last item granted by ArmorAsReward.
    static inline std::string& typeFinal = statics.typeFinal;
    static inline std::string& rarityFinal = statics.rarityFinal;
    // Level of the last item granted by ArmorAsReward outside crafting; 0 at every battle start.
    static inline int& lvlFinal = statics.lvlFinal;
    // The level a craft grant gives: the craft panel's chosen level, set before it grants.
    static inline int& craftLvl = statics.craftLvl;

    // Working state of the last roll: matching catalogue indexes, the drop roll, the picked
    // position, and the wanted catalogue codes.
    static inline std::vector<int>& armorList = statics.armorList;
    static inline int& chance = statics.chance;
    static inline int& c = statics.c;
    static inline int& needRarity = statics.needRarity;
    static inline int& needType = statics.needType;
    static inline int& needClass = statics.needClass;

    void Awake() override { instance = this; }
    void OnDestroy() override
    {
        if (instance == this)
            instance = nullptr;
    }

    // A kill's drop roll at item level `lvl`; `g` makes it a sure drop (a cleared arena stage).
    // A drop is only noted in the ledger.
    static void AddItemInList(int lvl, bool g);
    // The loot of an enemy that died at `at`, outside the arena: the drop roll at the stage
    // level, its name floating where the enemy fell, and gold at 17 %.
    static void KillLoot(Vector3 at);
    // The end-of-stage roll: grants an item of the stage level at once.
    static void GetArmor();
    // A bought chest: an item of that rarity and a random type at level lvlMax + 1.
    static void GetArmorChest(const std::string& needRar);
    // Grants an item of a type ("Helmet", "Armor", "Shield", "Sword", "Bow") and a rarity.
    static void ArmorAsReward(const std::string& type, const std::string& rarity, bool isCraft);
    // The end-of-stage chest's item at a stage level: a fixed one up to level 11, then a roll.
    static void FinalReward(int lvl);

    // The rarity a percent roll gives under table A (drops) and table B (the end-of-stage roll)
    // at the current stage level and runes.
    static std::string RarityA(int roll);
    static std::string RarityB(int roll);

    // The colour tag of a rarity name.
    static std::string RarityColor(const std::string& rarity);
    // Collects the catalogue entries matching the wanted codes into armorList and picks one;
    // "" (and a log line naming the rarity and type) when none matches.
    static std::string PickFromCatalogue(int rarityCode, int typeCode, int classCode);

private:
    // Type roll of the drops: "Helmet", "Armor", "Sword", "Bow" or "Shield".
    static std::string RollType();
    // Rarity of a percent roll against limits for Common, Rare and Epic.
    static std::string RarityOf(int roll, int common, int rare, int epic);
    static void Grant(const std::string& id, int lvl, const std::string& type, const std::string& subtype);
};
