/*
 * Passes the items' requests to the wired hooks and keeps a local record for what the hooks do not
 * handle. For rig, class and healing, a missing hook or one that returns false leads to the
 * record; for the main stats, a wired hook replaces the record entirely. RigItem and ClassOf read
 * the record alone, so they do not see what a hook accepted.
 */
#include "items/ItemLinks.h"

#include "platform/GameObject.h"
#include "platform/ProcessState.h"

#include <map>

namespace {
// Units serve as map keys by address only and are not dereferenced through these maps.
struct Fallback {
    std::array<float, 4> stats {};
    std::map<std::pair<const GameObject*, int>, std::string> rig;
    std::map<const GameObject*, int> classes;
    std::map<const GameObject*, float> health;
};

Fallback& Local()
{
    static Fallback f;
    return f;
}

// The reset swaps in an empty record, dropping every unit key and the stats at once.
const bool registered = ProcessState::Register("ItemLinks", [] { Local() = Fallback {}; });
}

void ItemLinks::EquipRig(GameObject* unit, RigSlot slot, const std::string& id)
{
    if (!unit)
        return;
    if (equipRig && equipRig(*unit, slot, id))
        return;
    // An empty id is stored too; RigItem then returns the same empty string as for a slot never
    // set.
    Local().rig[{ unit, static_cast<int>(slot) }] = id;
}

void ItemLinks::SetClass(GameObject* unit, int classChar)
{
    if (!unit)
        return;
    if (setClass && setClass(*unit, classChar))
        return;
    Local().classes[unit] = classChar;
}

void ItemLinks::SetArrow(GameObject* unit, const std::string& bowId)
{
    if (unit && setArrow)
        setArrow(*unit, bowId);
}

void ItemLinks::SetLoadStats(float damage, float def, float agility, float intellect)
{
    if (setLoadStats) {
        setLoadStats(damage, def, agility, intellect);
        return;
    }
    auto& s = Local().stats;
    s[0] += damage;
    s[1] += def;
    s[2] += agility;
    s[3] += intellect;
}

void ItemLinks::ResetMainStats()
{
    if (resetMainStats) {
        resetMainStats();
        return;
    }
    Local().stats = {};
}

std::array<float, 4> ItemLinks::MainStats() { return mainStats ? mainStats() : Local().stats; }

float ItemLinks::CurHealth(GameObject* unit)
{
    if (!unit)
        return 0;
    if (curHealth)
        if (auto v = curHealth(*unit))
            return *v;
    // find is used instead of operator[], which would insert a health of 0 for a unit merely asked
    // about.
    auto it = Local().health.find(unit);
    return it == Local().health.end() ? 100.f : it->second;
}

float ItemLinks::StartHealth(GameObject* unit)
{
    if (!unit)
        return 0;
    if (startHealth)
        if (auto v = startHealth(*unit))
            return *v;
    return 100.f;
}

void ItemLinks::Heal(GameObject* unit, float delta)
{
    if (!unit)
        return;
    if (heal && heal(*unit, delta))
        return;
    // The right side is evaluated first, so an unrecorded unit still reads as 100 and a delta of
    // -30 stores 70.
    Local().health[unit] = CurHealth(unit) + delta;
}

std::string ItemLinks::RigItem(GameObject* unit, RigSlot slot)
{
    auto it = Local().rig.find({ unit, static_cast<int>(slot) });
    return it == Local().rig.end() ? std::string {} : it->second;
}

int ItemLinks::ClassOf(GameObject* unit)
{
    auto it = Local().classes.find(unit);
    return it == Local().classes.end() ? 2 : it->second;
}
