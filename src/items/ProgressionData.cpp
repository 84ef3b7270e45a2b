#include "items/ProgressionData.h"

#include "items/ItemRarity.h"

#include <nlohmann/json.hpp>

namespace {
using Json = nlohmann::json;

ProgressionData& MainData()
{
    static ProgressionData data;
    return data;
}

// Reads the named members of an object as numbers of type T; false (with `error` set) on the
// first that is missing or not a number.
template <typename T>
bool Numbers(const Json& object, const std::string& where,
    std::initializer_list<std::pair<const char*, T*>> fields, std::string& error)
{
    if (!object.is_object()) {
        error = "progression.json: " + where + " is not an object";
        return false;
    }
    for (auto [key, target] : fields) {
        auto it = object.find(key);
        bool ok = it != object.end() && (std::is_integral_v<T> ? it->is_number_integer() : it->is_number());
        if (!ok) {
            error = "progression.json: " + where + " key \"" + key + "\" must be "
                + (std::is_integral_v<T> ? "an integer" : "a number");
            return false;
        }
        *target = it->template get<T>();
    }
    return true;
}

const Json* List(
    const Json& parent, const char* key, size_t size, const std::string& where, std::string& error)
{
    auto it = parent.find(key);
    if (it == parent.end() || !it->is_array() || it->size() != size) {
        error = "progression.json: " + where + "\"" + key + "\" must be a list of " + std::to_string(size);
        return nullptr;
    }
    return &*it;
}

bool RarityNamed(const Json& entry, size_t i, const std::string& where, std::string& error)
{
    const std::string& expected = ItemRarity::names[i];
    if (!entry.is_object() || !entry.contains("rarity") || entry["rarity"] != expected) {
        error = "progression.json: " + where + " key \"rarity\" must be \"" + expected + "\"";
        return false;
    }
    return true;
}
}

bool ProgressionData::FromJson(std::string_view text, ProgressionData& out, std::string& error)
{
    Json root = Json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        error = "progression.json: not a JSON object";
        return false;
    }
    ProgressionData d;
    const Json* quests = List(root, "quests", QuestCount, "", error);
    if (!quests)
        return false;
    for (size_t i = 0; i < QuestCount; ++i) {
        Quest& q = d.quests[i];
        if (!Numbers<float>((*quests)[i], "quests[" + std::to_string(i) + "]",
                { { "firstTarget", &q.firstTarget }, { "reward", &q.reward }, { "step", &q.step },
                    { "factor", &q.factor } },
                error))
            return false;
    }
    for (const char* section : { "craft", "upgrade" })
        if (!root.contains(section) || !root[section].is_object()) {
            error = std::string("progression.json: \"") + section + "\" must be an object";
            return false;
        }
    const Json& craft = root["craft"];
    if (!Numbers<int>(craft, "craft", { { "legendaryEssence", &d.legendaryEssence } }, error))
        return false;
    const Json* craftPrices = List(craft, "prices", RarityCount, "craft ", error);
    if (!craftPrices)
        return false;
    for (size_t i = 0; i < RarityCount; ++i) {
        std::string where = "craft.prices[" + std::to_string(i) + "]";
        CraftPrice& p = d.craft[i];
        if (!RarityNamed((*craftPrices)[i], i, where, error)
            || !Numbers<int>((*craftPrices)[i], where,
                { { "partsBase", &p.partsBase }, { "partsPerLevel", &p.partsPerLevel },
                    { "goldBase", &p.goldBase }, { "goldPerLevel", &p.goldPerLevel } },
                error))
            return false;
    }
    const Json& upgrade = root["upgrade"];
    if (!Numbers<int>(upgrade, "upgrade", { { "alwaysUpTo", &d.alwaysUpTo }, { "floor", &d.floor } }, error))
        return false;
    const Json* upgradePrices = List(upgrade, "prices", RarityCount, "upgrade ", error);
    if (!upgradePrices)
        return false;
    for (size_t i = 0; i < RarityCount; ++i) {
        std::string where = "upgrade.prices[" + std::to_string(i) + "]";
        UpgradePrice& p = d.upgrade[i];
        if (!RarityNamed((*upgradePrices)[i], i, where, error)
            || !Numbers<int>((*upgradePrices)[i], where,
                { { "runesPerLevel", &p.runesPerLevel }, { "runesBase", &p.runesBase },
                    { "goldPerLevel", &p.goldPerLevel }, { "goldBase", &p.goldBase } },
                error))
            return false;
    }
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
