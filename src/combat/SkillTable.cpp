/*
 * Reads the skill data into a table indexed by skill id and answers questions about it: texts by
 * class, cooldowns, powers, unlocks and resistance kinds. FromJson fills a fresh table through
 * ReadSkill and ReadClassText and replaces the caller's only when everything passed. The queries
 * lean on what those readers enforce, above all that a skill's id is its index and that a borrowed
 * power comes from a lower id. Powers and Unlock take the player's current numbers as arguments,
 * so the table itself stays constant after Main has loaded it.
 */
#include "combat/SkillTable.h"

#include "combat/CombatDataText.h"
#include "combat/CombatUnit.h"
#include "core/JsonFields.h"

#include "platform/Log.h"

#include <algorithm>
#include <fmt/format.h>

namespace {
using Need = JsonFields::Need;
using Node = JsonFields::Node;
constexpr auto Required = Need::Required;

constexpr const char* Power = "{power}";
constexpr const char* Cooldown = "{cooldown}";

// Matches the exact spelling, case included; -1 means no class.
int ClassNamed(const std::string& name)
{
    if (name == "Warrior")
        return Warrior;
    if (name == "Mage")
        return Mage;
    if (name == "Archer")
        return Archer;
    return -1;
}

bool StatNamed(const std::string& name, SkillTable::Stat& out)
{
    static const std::pair<const char*, SkillTable::Stat> stats[]
        = { { "strength", SkillTable::Stat::Strength }, { "defence", SkillTable::Stat::Defence },
              { "agility", SkillTable::Stat::Agility }, { "intellect", SkillTable::Stat::Intellect } };
    for (const auto& [n, s] : stats)
        if (name == n) {
            out = s;
            return true;
        }
    return false;
}

// The resistance kinds in the order of the boss abilities: 0 magic, 1 physical, 2 poison.
constexpr const char* Kinds[] = { "Magic", "Phys", "Poison" };

// Braces in a description are only the two placeholders.
bool PlaceholdersKnown(const std::string& text)
{
    for (size_t at = text.find('{'); at != std::string::npos; at = text.find('{', at + 1))
        if (text.compare(at, std::string(Power).size(), Power) != 0
            && text.compare(at, std::string(Cooldown).size(), Cooldown) != 0)
            return false;
    return true;
}

// Accepts either one text for all classes, kept in all, or an object keyed by class name, kept in
// byClass. Each text passes the same check, and only descriptions are searched for placeholders.
bool ReadClassText(
    JsonFields& r, const Node& skill, const char* key, bool description, SkillTable::ClassText& out)
{
    if (!r.ok())
        return false;
    const Node node = r.Find(skill, key, Required);
    if (!node)
        return false;
    auto check = [&](const Node& at, const std::string& text) {
        if (text.empty())
            return r.Fail(at, "must not be empty");
        if (description && !PlaceholdersKnown(text))
            return r.Fail(at, "may hold no braces but {power} and {cooldown}");
        return true;
    };
    if (node.value->is_string())
        return r.Value(node, out.all) && check(node, out.all);
    // An empty object is refused here because First falls back to the first entry of byClass,
    // which must then exist.
    if (!node.value->is_object() || node.value->empty())
        return r.Fail(node, "must be a text or an object of texts by class");
    for (const auto& [cls, text] : r.Members(node)) {
        const int c = ClassNamed(cls);
        if (c < 0)
            return r.Fail(text, "is no class: Warrior, Mage or Archer");
        std::string value;
        if (!r.Value(text, value) || !check(text, value))
            return false;
        out.byClass[c] = value;
    }
    return true;
}

bool ReadSkill(JsonFields& r, const Node& node, int id, SkillTable::Skill& s)
{
    int readId = -1;
    if (!r.Read(node, "id", readId, Required))
        return false;
    // Every lookup uses the id as an index into skills, so the third entry must carry id 2.
    if (readId != id)
        return r.Fail(
            node, "id", "is " + std::to_string(readId) + "; the skills must be listed by id from 0");
    if (!ReadClassText(r, node, "name", false, s.name)
        || !ReadClassText(r, node, "description", true, s.description)
        || !r.Read(node, "cooldown", s.cooldown, Required, { 0, 1e6 })
        || !r.Read(node, "power", s.power, Required, { 0, 1e9 }) || !r.Read(node, "angerBoost", s.angerBoost)
        || !r.Read(node, "needLevel", s.needLevel, Required, { 0, 1e6 }))
        return false;
    // Without the key the skill keeps its default level; UnlockOrder lists a skill only when its
    // level is 0 or above.
    if (r.Find(node, "unlockLevel") && !r.Read(node, "unlockLevel", s.unlockLevel, Required, { 0, 1e6 }))
        return false;
    const Node grows = r.List(node, "grows");
    for (size_t i = 0; i < r.Size(grows); ++i) {
        const Node g = r.ObjectAt(grows, i);
        SkillTable::Growth growth;
        std::string stat;
        if (!r.Read(g, "stat", stat, Required))
            return false;
        if (!StatNamed(stat, growth.stat))
            return r.Fail(g, "stat", "is \"" + stat + "\"; must be strength, defence, agility or intellect");
        const bool divide = static_cast<bool>(r.Find(g, "divide")),
                   times = static_cast<bool>(r.Find(g, "times"));
        // The two flags are equal when both keys are present or both are missing, and either case
        // leaves the growth undefined.
        if (divide == times)
            return r.Fail(g, "must have one of divide and times");
        growth.divide = divide;
        if (!r.Read(g, divide ? "divide" : "times", growth.by, Required, { -1e6, 1e6 }))
            return false;
        // Powers divides the statistic by this number.
        if (divide && growth.by == 0)
            return r.Fail(g, "divide", "must not be 0");
        s.grows.push_back(growth);
    }
    if (const Node of = r.Object(node, "powerOf")) {
        // Powers fills its result in id order, so the source must have a lower id to be ready in
        // time. Skill 3 may name 0 to 2, and skill 0 has no valid source.
        if (!r.Read(of, "skill", s.powerOfSkill, Required, { 0, static_cast<double>(id - 1) })
            || !r.Read(of, "times", s.powerOfTimes, Required, { -1e6, 1e6 }))
            return false;
        // Powers takes a shortcut for such a skill and would ignore its own growth and boost. It
        // still gets both through the source's finished power.
        if (!s.grows.empty() || s.angerBoost)
            return r.Fail(
                of, "takes another skill's power, so the skill may not grow or take the boost itself");
    }
    if (!r.Read(node, "kind", s.kind))
        return false;
    // An empty kind is allowed and makes ResistanceOf return -1.
    if (!s.kind.empty()
        && std::none_of(std::begin(Kinds), std::end(Kinds), [&](const char* k) { return s.kind == k; }))
        return r.Fail(node, "kind", "is \"" + s.kind + "\"; must be Phys, Magic or Poison");
    // The results of List and Object above are not tested for errors on the spot, so the reader's
    // overall state decides.
    return r.ok();
}
}

// Gives nullptr when the texts are by class and this class has none, so callers must test the
// result. The pointer leads into the table and is valid only as long as the table is.
const std::string* SkillTable::ClassText::For(ClassChar cls) const
{
    if (!perClass())
        return &all;
    auto it = byClass.find(cls);
    return it == byClass.end() ? nullptr : &it->second;
}

const std::string& SkillTable::ClassText::First() const
{
    if (!perClass())
        return all;
    // Prefers the Warrior's text, else takes the entry with the lowest key in the map.
    auto it = byClass.find(Warrior);
    return it != byClass.end() ? it->second : byClass.begin()->second;
}

namespace {
// One column of the table: a value of every skill, by id.
template <typename F>
auto Column(const std::array<SkillTable::Skill, SkillTable::SkillCount>& skills, F value)
{
    // The element type is whatever the given function returns, without reference or const, so the
    // column holds its own copies.
    std::array<std::decay_t<decltype(value(skills[0]))>, SkillTable::SkillCount> out {};
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = value(skills[i]);
    return out;
}
}

std::array<std::string, SkillTable::SkillCount> SkillTable::Names() const
{
    return Column(skills, [](const Skill& s) { return s.name.First(); });
}

std::array<float, SkillTable::SkillCount> SkillTable::Cooldowns() const
{
    return Column(skills, [](const Skill& s) { return s.cooldown; });
}

std::array<float, SkillTable::SkillCount> SkillTable::BasePowers() const
{
    return Column(skills, [](const Skill& s) { return s.power; });
}

std::array<int, SkillTable::SkillCount> SkillTable::NeedLevels() const
{
    return Column(skills, [](const Skill& s) { return s.needLevel; });
}

namespace {
// The listed skills in unlock order: by unlock level, then by id. Position j of the list (from
// 1; position 0 is the basic attack's) holds the j-th.
std::vector<int> UnlockOrder(const SkillTable& t)
{
    std::vector<int> ids;
    for (int i = 0; i < SkillTable::SkillCount; ++i)
        if (t.skills[static_cast<size_t>(i)].unlockLevel >= 0)
            ids.push_back(i);
    // The ids go in ascending and the sort is stable, so equal levels stay in id order: skills 1,
    // 2 and 3 with levels 5, 0 and 5 come out as 2, 1, 3.
    std::stable_sort(ids.begin(), ids.end(), [&](int a, int b) {
        return t.skills[static_cast<size_t>(a)].unlockLevel < t.skills[static_cast<size_t>(b)].unlockLevel;
    });
    return ids;
}
}

std::array<int, SkillTable::SkillCount> SkillTable::OpenFromStart() const
{
    std::array<int, SkillCount> open {};
    const std::vector<int> order = UnlockOrder(*this);
    // Positions are shifted by one to leave 0 to the basic attack. With the order 2, 1, 3 and
    // levels 0, 5, 5 the result starts 0, 2, 0, 0: a skill still locked leaves a 0 in its place.
    for (size_t j = 0; j < order.size() && j + 1 < open.size(); ++j)
        if (skills[static_cast<size_t>(order[j])].unlockLevel == 0)
            open[j + 1] = order[j];
    return open;
}

// Writes the skills that lvlMax has reached into the same positions OpenFromStart uses and leaves
// the other entries alone, so it can be repeated as the level rises. It never closes a skill that
// is already open.
void SkillTable::Unlock(int lvlMax, std::array<int, SkillCount>& open) const
{
    const std::vector<int> order = UnlockOrder(*this);
    for (size_t j = 0; j < order.size() && j + 1 < open.size(); ++j) {
        const int level = skills[static_cast<size_t>(order[j])].unlockLevel;
        if (level == 0 || lvlMax >= level)
            open[j + 1] = order[j];
    }
}

// Works out each power from its base, the statistics and the anger factor, where 1 changes
// nothing. Base 10 with strength 20 divided by 4 gives 15, and a boosted skill at anger 2 then has
// 30. A skill taking 0.5 times that power gets 15.
std::array<float, SkillTable::SkillCount> SkillTable::Powers(
    const std::array<float, SkillCount>& base, const Stats& stats, float anger) const
{
    std::array<float, SkillCount> p {};
    for (size_t i = 0; i < p.size(); ++i) {
        const Skill& s = skills[i];
        // The source's entry in p is already final, with its growth and boost included, so neither
        // is applied again here.
        if (s.powerOfSkill >= 0) {
            p[i] = p[static_cast<size_t>(s.powerOfSkill)] * s.powerOfTimes;
            continue;
        }
        float v = base[i];
        for (const Growth& g : s.grows) {
            const float stat = g.stat == Stat::Strength ? stats.strength
                : g.stat == Stat::Defence               ? stats.defence
                : g.stat == Stat::Agility               ? stats.agility
                                                        : stats.intellect;
            // Growths add up, each worked from the plain statistic and not from the running sum,
            // so their order does not matter beyond rounding.
            v += g.divide ? stat / g.by : stat * g.by;
        }
        p[i] = s.angerBoost ? v * anger : v;
    }
    return p;
}

// Puts the ready-made power text and the cooldown, with two decimals, in place of the first
// occurrence of each placeholder; 2.5 is shown as 2.50. A description without a placeholder is
// returned unchanged.
std::string SkillTable::Fill(const std::string& description, const std::string& power, float cooldown)
{
    std::string out = description;
    if (const size_t at = out.find(Power); at != std::string::npos)
        out.replace(at, std::string(Power).size(), power);
    if (const size_t at = out.find(Cooldown); at != std::string::npos)
        out.replace(at, std::string(Cooldown).size(), fmt::format("{:.2f}", cooldown));
    return out;
}

int SkillTable::ResistanceOf(int skill) const
{
    if (skill < 0 || skill >= SkillCount)
        return -1;
    const std::string& kind = skills[static_cast<size_t>(skill)].kind;
    // The position in Kinds is the result, so "Phys" gives 1; reordering that list would change
    // which resistance applies.
    for (int k = 0; k < 3; ++k)
        if (kind == Kinds[k])
            return k;
    return -1;
}

bool SkillTable::FromJson(std::string_view text, SkillTable& out, std::string& error)
{
    JsonFields r("data/skills.json");
    const Node root = r.Parse(text);
    SkillTable t;
    const Node buttons = r.List(root, "buttons", Required, SlotCount);
    for (size_t k = 0; k < r.Size(buttons); ++k) {
        const Node b = r.At(buttons, k);
        // The range is tested only once the value has been read, so a wrong type is not reported
        // as a bad id too.
        if (r.Value(b, t.buttons[k]) && (t.buttons[k] < 0 || t.buttons[k] >= SkillCount))
            r.Fail(b, "must be a skill id from 0 to " + std::to_string(SkillCount - 1));
    }
    const Node anger = r.Object(root, "directedAnger", Required);
    r.Read(anger, "seconds", t.angerSeconds, Required, { 0, 1e6 });
    r.Read(anger, "boost", t.angerBoost, Required, { 0, 1e6 });
    const Node list = r.List(root, "skills", Required, SkillCount);
    // Stops at the first bad skill; Result below then turns the failure into the error text.
    for (size_t i = 0; i < r.Size(list); ++i)
        if (!ReadSkill(r, r.ObjectAt(list, i), static_cast<int>(i), t.skills[i]))
            break;
    if (!r.Result(error))
        return false;
    // Reached only after a clean read, so a failed one leaves the caller's table untouched.
    out = std::move(t);
    return true;
}

const SkillTable& SkillTable::Main()
{
    // Built on the first call and kept for the whole run. If the text does not read, t keeps its
    // defaults and callers still get a valid table.
    static const SkillTable table = [] {
        SkillTable t;
        std::string error;
        if (!FromJson(CombatDataText::Skills(), t, error))
            Log::Error("SkillTable: {}; the skills have no names, powers or cooldowns", error);
        return t;
    }();
    return table;
}
