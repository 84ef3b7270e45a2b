#include "progression/BossTypeData.h"

#include <nlohmann/json.hpp>

namespace {
BossTypeData& MainTable()
{
    static BossTypeData table;
    return table;
}
}

BossTypeItem BossTypeData::At(int level) const
{
    int levels = Levels();
    if (levels <= 0 || level < 1)
        return {};
    int index = (level - 1) % levels + 1;
    return item[static_cast<size_t>(index)];
}

bool BossTypeData::FromJson(std::string_view text, BossTypeData& out, std::string& error)
{
    nlohmann::json root = nlohmann::json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        error = "bosses.json: not a JSON object";
        return false;
    }
    auto levels = root.find("levels");
    if (levels == root.end() || !levels->is_array() || levels->empty()) {
        error = "bosses.json: \"levels\" must be a non-empty list";
        return false;
    }
    BossTypeData data;
    data.item.emplace_back();
    int expected = 1;
    for (const auto& entry : *levels) {
        std::string where = "bosses.json: levels[" + std::to_string(expected - 1) + "]";
        if (!entry.is_object()) {
            error = where + " is not an object";
            return false;
        }
        for (const char* key : { "level", "id", "value" })
            if (!entry.contains(key) || !entry[key].is_number_integer()) {
                error = where + " key \"" + key + "\" must be an integer";
                return false;
            }
        int level = entry["level"].get<int>();
        if (level != expected) {
            error = where + " key \"level\" is " + std::to_string(level) + ", expected "
                + std::to_string(expected);
            return false;
        }
        BossTypeItem boss { entry["id"].get<int>(), entry["value"].get<int>() };
        if (boss.id < 0 || boss.id > BossTypeItem::NoAbility) {
            error = where + " key \"id\" is " + std::to_string(boss.id) + ", expected 0 to 3";
            return false;
        }
        if (boss.value < 0 || boss.value > 100) {
            error = where + " key \"value\" is " + std::to_string(boss.value) + ", expected 0 to 100";
            return false;
        }
        data.item.push_back(boss);
        ++expected;
    }
    out = std::move(data);
    return true;
}

const BossTypeData& BossTypeData::Main()
{
    return MainTable();
}

void BossTypeData::SetMain(BossTypeData data)
{
    MainTable() = std::move(data);
}
