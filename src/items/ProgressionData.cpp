/*
 * Loads the progression numbers from JSON and keeps the set the game uses. FromJson reads each
 * section into a local object through one JsonFields reader, asks that reader once at the end
 * whether anything failed, and only then copies the result out. It does not install what it read:
 * SetMain does that, and Main returns the installed set.
 */
#include "items/ProgressionData.h"

#include "core/JsonFields.h"
#include "items/ItemRarity.h"

namespace {
ProgressionData& MainData()
{
    // Built on the first call, so it exists however early Main or SetMain is used. SetMain assigns
    // into this same object, so references obtained from Main stay valid and see the new numbers.
    static ProgressionData data;
    return data;
}

using Need = JsonFields::Need;
using Node = JsonFields::Node;

// Reads the named members of an object, every one required.
template <typename T>
void Numbers(JsonFields& r, const Node& object, std::initializer_list<std::pair<const char*, T*>> fields)
{
    for (auto [key, target] : fields)
        r.Read(object, key, *target, Need::Required);
}

// A list of the four rarities, Common to Legendary, each entry naming its rarity.
Node RarityList(JsonFields& r, const Node& parent)
{
    // The callers use the same index for their four-entry price arrays, so the expected length
    // passed here must match those arrays.
    const Node list = r.List(parent, "prices", Need::Required, ProgressionData::RarityCount);
    for (size_t i = 0; i < r.Size(list); ++i) {
        const Node entry = r.ObjectAt(list, i);
        std::string rarity;
        // Position decides which rarity a price belongs to, so the name is checked against it:
        // "Epic" in entry 1 is reported instead of pricing Rare items. The name is compared only
        // after a successful read.
        if (r.Read(entry, "rarity", rarity, Need::Required) && rarity != ItemRarity::names[i])
            r.Fail(entry, "rarity", "must be \"" + ItemRarity::names[i] + "\"");
    }
    return list;
}
}

bool ProgressionData::FromJson(std::string_view text, ProgressionData& out, std::string& error)
{
    JsonFields r("data/progression.json");
    const Node root = r.Parse(text);
    // Values gathered before a failure stay in this local object, which keeps `out` unchanged.
    ProgressionData d;
    const Node quests = r.List(root, "quests", Need::Required, QuestCount);
    for (size_t i = 0; i < r.Size(quests); ++i) {
        Quest& q = d.quests[i];
        Numbers<float>(r, r.ObjectAt(quests, i),
            { { "firstTarget", &q.firstTarget }, { "reward", &q.reward }, { "step", &q.step },
                { "factor", &q.factor } });
    }
    const Node craft = r.Object(root, "craft", Need::Required);
    Numbers<int>(r, craft, { { "legendaryEssence", &d.legendaryEssence } });
    const Node craftPrices = RarityList(r, craft);
    for (size_t i = 0; i < r.Size(craftPrices); ++i) {
        CraftPrice& p = d.craft[i];
        // RarityList has already requested each entry as an object, so plain At is used to fetch
        // it again.
        Numbers<int>(r, r.At(craftPrices, i),
            { { "partsBase", &p.partsBase }, { "partsPerLevel", &p.partsPerLevel },
                { "goldBase", &p.goldBase }, { "goldPerLevel", &p.goldPerLevel } });
    }
    const Node upgrade = r.Object(root, "upgrade", Need::Required);
    Numbers<int>(r, upgrade, { { "alwaysUpTo", &d.alwaysUpTo }, { "floor", &d.floor } });
    const Node upgradePrices = RarityList(r, upgrade);
    for (size_t i = 0; i < r.Size(upgradePrices); ++i) {
        UpgradePrice& p = d.upgrade[i];
        Numbers<int>(r, r.At(upgradePrices, i),
            { { "runesPerLevel", &p.runesPerLevel }, { "runesBase", &p.runesBase },
                { "goldPerLevel", &p.goldPerLevel }, { "goldBase", &p.goldBase } });
    }
    const Node passive = r.Object(root, "passive", Need::Required);
    Numbers<int>(
        r, passive, { { "goldBase", &d.passive.goldBase }, { "goldPerLevel", &d.passive.goldPerLevel } });
    // The reads above do not stop at a failure, so this check must come after the last of them and
    // before `out` is written.
    if (!r.Result(error))
        return false;
    out = d;
    return true;
}

const ProgressionData& ProgressionData::Main()
{
    return MainData();
}

void ProgressionData::SetMain(const ProgressionData& data)
{
    MainData() = data;
}
