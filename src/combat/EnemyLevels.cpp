/*
 * Turns the enemy level text into ordered bands of health and damage ranges and finds the band a
 * stage level falls in. FromJson checks each band as it reads it and hands the table over only
 * when the whole text has passed, so At can walk the bands in order and take the first that fits.
 * Preview combines At with Growth::At to grow the ends of the ranges. Main parses the embedded
 * text on first use and gives every caller that one table.
 */
#include "combat/EnemyLevels.h"

#include "combat/CombatDataText.h"
#include "core/JsonFields.h"

#include "platform/Log.h"

namespace {
using Need = JsonFields::Need;
constexpr auto Required = Need::Required;

bool ReadRange(
    JsonFields& r, const JsonFields::Node& band, const char* key, int lowest, EnemyLevels::Range& out)
{
    const JsonFields::Node node = r.List(band, key, Required, 2);
    int low = 0, high = 0;
    if (!r.Value(r.At(node, 0), low) || !r.Value(r.At(node, 1), high))
        return false;
    if (low < lowest)
        return r.Fail(node, "must start at " + std::to_string(lowest) + " or above");
    // The roll leaves the upper end out, so [5, 5] would hold no value, while [5, 6] gives 5.
    if (high <= low)
        return r.Fail(node, "must end above where it starts");
    out = { low, high };
    return true;
}

bool ReadGrowth(JsonFields& r, const JsonFields::Node& band, const char* key, EnemyLevels::Growth& out)
{
    const JsonFields::Node node = r.Object(band, key, Required);
    return r.Read(node, "factor", out.factor, Required, { 0, 1e6 })
        && r.Read(node, "plusOneEvery", out.plusOneEvery, Required, { 0, 1e9 });
}
}

float EnemyLevels::Growth::At(int L) const
{
    // The division is whole: factor 1.5 with plusOneEvery 10 gives 3.5 at level 25. The test also
    // keeps a zero plusOneEvery out of the division.
    return plusOneEvery > 0 ? factor + static_cast<float>(L / plusOneEvery) : factor;
}

const EnemyLevels::Band& EnemyLevels::At(int level) const
{
    // Static, because the caller gets a reference that must outlive this call.
    static const Band none {};
    // toLevel is inclusive: with bands ending at 10 and 20, level 10 gets the first and level 11
    // the second.
    for (const Band& b : bands)
        if (!b.bounded || level <= b.toLevel)
            return b;
    return bands.empty() ? none : bands.back();
}

std::array<float, 4> EnemyLevels::Preview(int level) const
{
    const Band& b = At(level);
    std::array<float, 4> v { static_cast<float>(b.health.high), static_cast<float>(b.health.low),
        static_cast<float>(b.damage.high), static_cast<float>(b.damage.low) };
    const float hf = b.healthGrowth.At(level);
    const float df = b.damageGrowth.At(level);
    // The factor is worked out once, for the requested level, and used in every round: at level 3
    // a factor of 1.1 turns 100 into about 133. Level 0 leaves the ends as listed.
    for (int i = 0; i < level; ++i) {
        v[0] *= hf;
        v[1] *= hf;
        v[2] *= df;
        v[3] *= df;
    }
    return v;
}

bool EnemyLevels::FromJson(std::string_view text, EnemyLevels& out, std::string& error)
{
    JsonFields r("data/enemylevels.json");
    const JsonFields::Node root = r.Parse(text);
    const JsonFields::Node list = r.List(root, "bands", Need::NonEmpty);
    EnemyLevels read;
    for (size_t i = 0; i < r.Size(list); ++i) {
        const JsonFields::Node node = r.ObjectAt(list, i);
        const bool last = i + 1 == r.Size(list);
        Band b;
        b.bounded = static_cast<bool>(r.Find(node, "toLevel"));
        if (last && b.bounded)
            r.Fail(node, "toLevel", "must be left out in the last band, which holds every level above");
        else if (!last && !r.Read(node, "toLevel", b.toLevel, Required))
            break;
        // At stops at the first band that fits, so a band ending no higher than the one before
        // could never be chosen.
        if (!read.bands.empty() && b.bounded && b.toLevel <= read.bands.back().toLevel)
            r.Fail(node, "toLevel", "must be above the band before's");
        if (!ReadRange(r, node, "damage", 0, b.damage) || !ReadRange(r, node, "health", 1, b.health)
            || !ReadGrowth(r, node, "damageGrowth", b.damageGrowth)
            || !ReadGrowth(r, node, "healthGrowth", b.healthGrowth)
            || !r.Read(node, "bossDamage", b.bossDamage, Required, { 0, 1e6 })
            || !r.Read(node, "bossHealth", b.bossHealth, Required, { 0, 1e6 }))
            break;
        read.bands.push_back(b);
    }
    if (!r.Result(error))
        return false;
    out = std::move(read);
    return true;
}

const EnemyLevels& EnemyLevels::Main()
{
    static const EnemyLevels table = [] {
        EnemyLevels t;
        std::string error;
        if (!FromJson(CombatDataText::EnemyLevels(), t, error))
            Log::Error("EnemyLevels: {}; enemies roll no statistics", error);
        return t;
    }();
    return table;
}
