/*
 * Reads the boss table from JSON, keeps the game's shared copy and finds a level's boss in it.
 * Until SetMain has installed a table, At on Main() returns a boss without an ability.
 */
#include "progression/BossTypeData.h"

#include "core/JsonFields.h"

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
    // With 10 levels, level 10 gives index 10 and level 11 gives 1. Subtracting 1 before the
    // remainder keeps level 10 from landing on the unused entry 0.
    int index = (level - 1) % levels + 1;
    return item[static_cast<size_t>(index)];
}

bool BossTypeData::FromJson(std::string_view text, BossTypeData& out, std::string& error)
{
    using Need = JsonFields::Need;
    JsonFields r("data/bosses.json");
    const JsonFields::Node root = r.Parse(text);
    const JsonFields::Node levels = r.List(root, "levels", Need::NonEmpty);
    BossTypeData data;
    // Fills entry 0, so that the first boss pushed lands at index 1.
    data.item.emplace_back();
    for (size_t i = 0; i < r.Size(levels); ++i) {
        const JsonFields::Node entry = r.ObjectAt(levels, i);
        const int expected = static_cast<int>(i) + 1;
        int level = 0;
        BossTypeItem boss;
        if (r.Read(entry, "level", level, Need::Required) && level != expected)
            r.Fail(entry, "level", "is " + std::to_string(level) + ", expected " + std::to_string(expected));
        r.Read(entry, "id", boss.id, Need::Required, { 0, BossTypeItem::NoAbility });
        r.Read(entry, "value", boss.value, Need::Required, { 0, 100 });
        data.item.push_back(boss);
    }
    if (!r.Result(error))
        return false;
    // Reached only without errors, so a failed read leaves out untouched.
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
