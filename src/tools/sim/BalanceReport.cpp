/*
 * Condenses the bot's stage records into one LevelSummary per level and renders a list of
 * summaries as CSV text or an HTML page. Summarise averages the records, then adds the drop shares
 * and prices that the game rules give for the level. Csv and Html only read finished summaries,
 * and both turn prices into stages of income through Stages. Html pulls one list of values per
 * curve out of the summaries and passes it to Chart. Summarise changes the global
 * GameState::lvlGeneral for a moment, so it must not run alongside code that uses it.
 */
#include "tools/sim/BalanceReport.h"

#include "core/GameState.h"
#include "items/GearUpgrade.h"
#include "items/PanelCraft.h"
#include "items/ProbabilityArmor.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace {
// The position in this list is the rarity index used for the prices, the per-rarity arrays and the
// colours below, so all of them must keep the same order.
const char* const RarityNames[4] = { "Common", "Rare", "Epic", "Legendary" };
const char* const RarityColours[4] = { "#3a9a3a", "#4796FF", "#F848FF", "#FFA00D" };

// The match is exact, and a name that is not in the list counts as index 0.
int RarityIndex(const std::string& rarity)
{
    for (int i = 0; i < 4; ++i)
        if (rarity == RarityNames[i])
            return i;
    return 0;
}

// Stages a price takes at the level's income; infinite when the level brings none.
float Stages(float price, float perStage)
{
    // A price of 500 at 125 per stage takes 4 stages. The infinite result is left out of the
    // charts by their finite check.
    return perStage > 0 ? price / perStage : INFINITY;
}

// Works on one source character at a time, so the ampersands it writes itself are not escaped
// again. Quotes pass through unchanged, which suits text between tags but not attribute values.
std::string Escape(const std::string& s)
{
    std::string out;
    for (char c : s) {
        if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '&')
            out += "&amp;";
        else
            out += c;
    }
    return out;
}

// One curve of a chart. The value at index i belongs to the level at index i of the list given to
// Chart.
struct Series {
    std::string name;
    std::string colour;
    std::vector<float> values;
};

// A line chart over the levels, as inline SVG.
std::string Chart(const std::string& title, const std::vector<int>& levels, const std::vector<Series>& series,
    bool logScale = false)
{
    // The margins leave a plot area of 510 by 230. The left margin holds the value labels, the
    // wide right one holds the legend, and the bottom one holds the level numbers.
    const float w = 720, h = 300, left = 60, right = 150, top = 30, bottom = 40;
    float lo = INFINITY, hi = -INFINITY;
    for (const Series& s : series)
        for (float v : s.values)
            if (std::isfinite(v) && (!logScale || v > 0)) {
                // The range covers only values that can be drawn. Infinite ones would flatten the
                // other curves, and zero or less has no logarithm.
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
    if (!std::isfinite(lo)) {
        lo = 0;
        hi = 1;
    }
    // A linear chart includes zero, so heights can be compared from a common base line.
    if (!logScale)
        lo = std::min(lo, 0.f);
    // When all values are equal the range would have no height and the division in y would be by
    // zero. A linear chart of zeros therefore runs from 0 to 1.
    if (hi <= lo)
        hi = lo + 1;
    // SVG counts y downwards, so the fraction is turned round to put high values on top. On a
    // linear range from 0 to 100, the value 25 lands at 30 + 230 * 0.75 = 202.5.
    auto y = [&](float v) {
        float a = logScale ? std::log10(std::max(v, lo)) : v;
        float l = logScale ? std::log10(lo) : lo;
        float u = logScale ? std::log10(hi) : hi;
        return top + (h - top - bottom) * (1 - (a - l) / (u - l));
    };
    // Points are spread evenly by index, not by level number. With four levels the second sits at
    // 60 + 510 / 3 = 230; a single level sits on the left edge, which also avoids dividing by
    // zero.
    auto x = [&](size_t i) {
        return levels.size() < 2
            ? left
            : left + (w - left - right) * static_cast<float>(i) / static_cast<float>(levels.size() - 1);
    };
    std::string svg = fmt::format(
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="{}" height="{}" viewBox="0 0 {} {}">)", w, h, w, h);
    svg += fmt::format(
        R"(<text x="{}" y="18" font-size="14" font-weight="bold">{}</text>)", left, Escape(title));
    svg += fmt::format(
        R"(<line x1="{0}" y1="{1}" x2="{0}" y2="{2}" stroke="#888"/><line x1="{0}" y1="{2}" x2="{3}" y2="{2}" stroke="#888"/>)",
        left, top, h - bottom, w - right);
    // Five grid lines at equal distances. On a log chart that means equal ratios: a range from 1
    // to 10000 is labelled 1, 10, 100, 1000 and 10000.
    for (int k = 0; k <= 4; ++k) {
        float v = logScale
            ? std::pow(10.f, std::log10(lo) + (std::log10(hi) - std::log10(lo)) * static_cast<float>(k) / 4)
            : lo + (hi - lo) * static_cast<float>(k) / 4;
        svg += fmt::format(
            R"(<text x="{}" y="{}" font-size="10" text-anchor="end">{:.3g}</text>)", left - 4, y(v) + 3, v);
        svg += fmt::format(
            R"(<line x1="{}" y1="{}" x2="{}" y2="{}" stroke="#eee"/>)", left, y(v), w - right, y(v));
    }
    // Up to 15 levels are all labelled. Beyond that it is every fifth one and the last: levels 1
    // to 30 show 1, 6, 11, 16, 21, 26 and 30.
    for (size_t i = 0; i < levels.size(); ++i)
        if (levels.size() <= 15 || i % 5 == 0 || i + 1 == levels.size())
            svg += fmt::format(R"(<text x="{}" y="{}" font-size="10" text-anchor="middle">{}</text>)", x(i),
                h - bottom + 14, levels[i]);
    svg += fmt::format(R"(<text x="{}" y="{}" font-size="11" text-anchor="middle">stage level</text>)",
        (left + w - right) / 2, h - 6);
    for (size_t s = 0; s < series.size(); ++s) {
        std::string points;
        // Values that cannot be drawn are skipped with the same test as in the range above. The
        // line then joins the neighbours on both sides, so a missing point does not show as a
        // break.
        for (size_t i = 0; i < series[s].values.size() && i < levels.size(); ++i)
            if (std::isfinite(series[s].values[i]) && (!logScale || series[s].values[i] > 0))
                points += fmt::format("{:.1f},{:.1f} ", x(i), y(series[s].values[i]));
        svg += fmt::format(
            R"(<polyline fill="none" stroke="{}" stroke-width="2" points="{}"/>)", series[s].colour, points);
        // Legend rows are 16 units apart, in the order of the series.
        float ly = top + 16 * static_cast<float>(s);
        svg += fmt::format(
            R"(<rect x="{}" y="{}" width="12" height="3" fill="{}"/><text x="{}" y="{}" font-size="11">{}</text>)",
            w - right + 10, ly, series[s].colour, w - right + 26, ly + 4, Escape(series[s].name));
    }
    return svg + "</svg>";
}
}

LevelSummary BalanceReport::Summarise(
    int level, const std::vector<StageRecord>& stages, const std::string& kit)
{
    LevelSummary s;
    s.level = level;
    s.kit = kit;
    float n = 0;
    for (const StageRecord& r : stages) {
        // Records of other levels and arena stages are passed over and do not count as runs, so a
        // mixed list can be handed in.
        if (r.level != level || r.arena)
            continue;
        ++s.runs;
        n += 1;
        if (r.cleared) {
            ++s.cleared;
            s.meanSeconds += r.seconds;
        }
        // Deaths, fighter values and noted items count for every run, whether the stage was
        // cleared or not.
        s.meanDeaths += static_cast<float>(r.deaths);
        s.heroHealth += r.heroHealth;
        s.heroDamage += r.heroDamage;
        s.enemyHealth += r.enemyHealth;
        s.enemyDamage += r.enemyDamage;
        for (size_t i = 0; i < 4; ++i)
            s.itemsPerStage[i] += static_cast<float>(r.items[i]);
        // Only a cleared stage credits its ledger.
        if (r.cleared) {
            // These sums are still divided by all runs below, so failures lower the income: three
            // runs with two cleared at 300 gold each give 200 per stage.
            s.goldPerStage += r.gold;
            s.runeUpgradesPerStage += static_cast<float>(r.runeUpgrades);
            s.sparePartsPerStage += static_cast<float>(r.spareParts);
        }
    }
    // Time is averaged over cleared stages alone, which is why it is missing from the list below.
    // With no clear it stays zero.
    if (s.cleared)
        s.meanSeconds /= static_cast<float>(s.cleared);
    // Without a matching record the averages stay at zero, while the drop shares and prices below
    // are still filled in.
    if (n > 0) {
        for (float* v : { &s.meanDeaths, &s.heroHealth, &s.heroDamage, &s.enemyHealth, &s.enemyDamage,
                 &s.goldPerStage, &s.runeUpgradesPerStage, &s.sparePartsPerStage })
            *v /= n;
        for (float& v : s.itemsPerStage)
            v /= n;
    }
    // The drop table at this level, without runes: the rarity each percent roll gives.
    int saved = GameState::lvlGeneral;
    // RarityA takes only the roll, so the level has to reach it through this global. The former
    // value is put back after the loop, or later code would run at the wrong level.
    GameState::lvlGeneral = level;
    // Each of the 100 rolls adds one hundredth to the rarity it gives, so 60 rolls of one rarity
    // make a share of about 0.6.
    for (int roll = 1; roll <= 100; ++roll)
        s.tableShare[static_cast<size_t>(RarityIndex(ProbabilityArmor::RarityA(roll)))] += 0.01f;
    GameState::lvlGeneral = saved;
    for (int r = 0; r < 4; ++r) {
        s.craftGold[static_cast<size_t>(r)] = PanelCraft::PriceGold(r, level);
        s.craftParts[static_cast<size_t>(r)] = PanelCraft::PriceParts(r, level);
        s.upgradeGold[static_cast<size_t>(r)] = GearUpgrade::PriceGold(r, level);
        s.upgradeRunes[static_cast<size_t>(r)] = GearUpgrade::PriceRunes(r, level);
    }
    return s;
}

// The header and the rows are built separately and must list the columns in the same order: 20
// general ones, six for each of the four rarities, then the kit, 45 in all.
std::string BalanceReport::Csv(const std::vector<LevelSummary>& levels)
{
    std::string csv
        = "level,runs,clear_rate,mean_seconds,mean_deaths,hero_health,hero_damage,enemy_health,enemy_damage,"
          "common_per_stage,rare_per_stage,epic_per_stage,legendary_per_stage,"
          "table_common,table_rare,table_epic,table_legendary,gold_per_stage,rune_upgrades_per_stage,"
          "spare_parts_per_stage";
    for (const char* r : RarityNames)
        csv += fmt::format(",craft_{0}_gold,craft_{0}_parts,craft_{0}_stages,upgrade_{0}_gold,upgrade_{0}_"
                           "runes,upgrade_{0}_stages",
            r);
    csv += ",kit\n";
    for (const LevelSummary& s : levels) {
        csv += fmt::format("{},{},{:.3f},{:.1f},{:.2f},{:.1f},{:.2f},{:.1f},{:.2f}", s.level, s.runs,
            s.clearRate(), s.meanSeconds, s.meanDeaths, s.heroHealth, s.heroDamage, s.enemyHealth,
            s.enemyDamage);
        for (float v : s.itemsPerStage)
            csv += fmt::format(",{:.3f}", v);
        for (float v : s.tableShare)
            csv += fmt::format(",{:.2f}", v);
        csv += fmt::format(
            ",{:.1f},{:.1f},{:.2f}", s.goldPerStage, s.runeUpgradesPerStage, s.sparePartsPerStage);
        for (size_t r = 0; r < 4; ++r) {
            // Gold and parts come in during the same stages, so the slower of the two decides. 600
            // gold at 200 per stage takes 3 stages and 10 parts at 2 per stage take 5, so the
            // craft costs 5.
            float craft = std::max(Stages(static_cast<float>(s.craftGold[r]), s.goldPerStage),
                Stages(static_cast<float>(s.craftParts[r]), s.sparePartsPerStage));
            // The same rule for upgrades, with runes in place of parts. If either income is zero
            // the result is infinite and is printed as inf.
            float upgrade = std::max(Stages(static_cast<float>(s.upgradeGold[r]), s.goldPerStage),
                Stages(static_cast<float>(s.upgradeRunes[r]), s.runeUpgradesPerStage));
            csv += fmt::format(",{},{},{:.1f},{},{},{:.1f}", s.craftGold[r], s.craftParts[r], craft,
                s.upgradeGold[r], s.upgradeRunes[r], upgrade);
        }
        // The kit text separates its pieces with commas, so it is quoted to remain a single
        // column.
        csv += ",\"" + s.kit + "\"\n";
    }
    return csv;
}

std::string BalanceReport::Html(const std::vector<LevelSummary>& levels, const std::string& title)
{
    // The levels in the order given, shared by all charts as their horizontal axis.
    std::vector<int> xs;
    for (const LevelSummary& s : levels)
        xs.push_back(s.level);
    // Applies a getter to each summary and returns the results as floats, in the same order as xs,
    // which Chart relies on when it pairs values with levels.
    auto column = [&](auto get) {
        std::vector<float> v;
        for (const LevelSummary& s : levels)
            v.push_back(static_cast<float>(get(s)));
        return v;
    };
    std::string html = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>"
        + Escape(title)
        + "</"
          "title><style>body{font-family:sans-serif;margin:24px;max-width:1000px}table{border-collapse:"
          "collapse;font-size:12px}"
          "td,th{border:1px solid #ccc;padding:2px 6px;text-align:right}svg{display:block;margin:12px "
          "0}</style></head><body>\n";
    html += "<h1>" + Escape(title) + "</h1>\n";
    html += Chart("Clear rate", xs,
        { { "cleared share", "#2a7", column([](const LevelSummary& s) { return s.clearRate(); }) } });
    // Deaths are multiplied by ten to be readable on the same axis as the seconds, so 0.4 deaths
    // per stage is drawn at 4.
    html += Chart("Seconds of game time to clear; deaths per stage", xs,
        { { "seconds", "#357", column([](const LevelSummary& s) { return s.meanSeconds; }) },
            { "deaths x10", "#c33", column([](const LevelSummary& s) { return 10 * s.meanDeaths; }) } });
    // The log scale keeps both curves readable when hero and enemy values differ by orders of
    // magnitude. Zero values are not drawn on it.
    html += Chart("Health: hero against one enemy (log)", xs,
        { { "hero", "#357", column([](const LevelSummary& s) { return s.heroHealth; }) },
            { "enemy (mean)", "#c33", column([](const LevelSummary& s) { return s.enemyHealth; }) } },
        true);
    html += Chart("Damage per hit: hero against one enemy (log)", xs,
        { { "hero", "#357", column([](const LevelSummary& s) { return s.heroDamage; }) },
            { "enemy (mean)", "#c33", column([](const LevelSummary& s) { return s.enemyDamage; }) } },
        true);
    std::vector<Series> drops;
    for (size_t r = 0; r < 4; ++r)
        drops.push_back({ std::string(RarityNames[r]) + " per stage", RarityColours[r],
            column([r](const LevelSummary& s) { return s.itemsPerStage[r]; }) });
    html += Chart("Items noted per stage, by rarity", xs, drops);
    std::vector<Series> shares;
    for (size_t r = 0; r < 4; ++r)
        shares.push_back(
            { std::string(RarityNames[r]) + " observed", RarityColours[r], column([r](const LevelSummary& s) {
                 // The share is taken of all items noted at the level: 3, 1, 0 and 0 items give
                 // 0.75 for the first rarity. With no items it is zero instead of zero divided by
                 // zero.
                 float total
                     = s.itemsPerStage[0] + s.itemsPerStage[1] + s.itemsPerStage[2] + s.itemsPerStage[3];
                 return total > 0 ? s.itemsPerStage[r] / total : 0.f;
             }) });
    html += Chart("Share of drops by rarity (observed)", xs, shares);
    // The shares Summarise counted from the rolls, drawn with the same colours as the observed
    // ones so the two charts can be compared.
    std::vector<Series> table;
    for (size_t r = 0; r < 4; ++r)
        table.push_back({ std::string(RarityNames[r]) + " table", RarityColours[r],
            column([r](const LevelSummary& s) { return s.tableShare[r]; }) });
    html += Chart("Share of drops by rarity (the drop table, no runes)", xs, table);
    // Spare parts are multiplied by ten here for the shared axis; the table below shows them
    // unscaled.
    html += Chart("Income per stage", xs,
        { { "gold", "#c90", column([](const LevelSummary& s) { return s.goldPerStage; }) },
            { "rune upgrades", "#639", column([](const LevelSummary& s) { return s.runeUpgradesPerStage; }) },
            { "spare parts x10", "#777",
                column([](const LevelSummary& s) { return 10 * s.sparePartsPerStage; }) } });
    // Costs follow the same slower-resource rule as in Csv, so a change to it must be made in both
    // places. Levels where a needed resource brings no income give infinity and have no point on
    // the curve.
    std::vector<Series> craft, upgrade;
    for (size_t r = 0; r < 4; ++r) {
        craft.push_back({ RarityNames[r], RarityColours[r], column([r](const LevelSummary& s) {
                             return std::max(Stages(static_cast<float>(s.craftGold[r]), s.goldPerStage),
                                 Stages(static_cast<float>(s.craftParts[r]), s.sparePartsPerStage));
                         }) });
        upgrade.push_back({ RarityNames[r], RarityColours[r], column([r](const LevelSummary& s) {
                               return std::max(Stages(static_cast<float>(s.upgradeGold[r]), s.goldPerStage),
                                   Stages(static_cast<float>(s.upgradeRunes[r]), s.runeUpgradesPerStage));
                           }) });
    }
    html += Chart("Stages of income one craft costs, by rarity (log)", xs, craft, true);
    html += Chart("Stages of income one upgrade costs, by rarity (log)", xs, upgrade, true);

    // The 14 headings must stay in step with the cells written for each level below. The four item
    // rates share one cell, separated by slashes.
    html += "<h2>Per level</h2>\n<table><tr><th>level</th><th>runs</th><th>clear</th><th>s to "
            "clear</th><th>deaths</th><th>hero hp</th>"
            "<th>hero dmg</th><th>enemy hp</th><th>enemy dmg</th><th>C/R/E/L per "
            "stage</th><th>gold</th><th>rune upg.</th>"
            "<th>spare parts</th><th>kit</th></tr>\n";
    for (const LevelSummary& s : levels)
        html += fmt::format("<tr><td>{}</td><td>{}</td><td>{:.0f}%</td><td>{:.0f}</td><td>{:.2f}</"
                            "td><td>{:.0f}</td><td>{:.1f}</td>"
                            "<td>{:.0f}</td><td>{:.1f}</td><td>{:.2f}/{:.2f}/{:.2f}/{:.2f}</td><td>{:.0f}</"
                            "td><td>{:.0f}</td><td>{:.1f}</td>"
                            "<td>{}</td></tr>\n",
            s.level, s.runs, 100 * s.clearRate(), s.meanSeconds, s.meanDeaths, s.heroHealth, s.heroDamage,
            s.enemyHealth, s.enemyDamage, s.itemsPerStage[0], s.itemsPerStage[1], s.itemsPerStage[2],
            s.itemsPerStage[3], s.goldPerStage, s.runeUpgradesPerStage, s.sparePartsPerStage, Escape(s.kit));
    html += "</table>\n</body></html>\n";
    return html;
}
