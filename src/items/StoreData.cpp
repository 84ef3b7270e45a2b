/*
 * Keeps two process-wide maps of registries by name: the installed game data, and working copies
 * made from it on first request. Asset hands out a reference to the working copy, so changes made
 * through it leave the game data alone. FromJson builds a registry from text without installing
 * it; RegisterData does that. The remaining functions search the slots and convert between a base
 * identifier with a level and a variant name such as "Helm[3]".
 */
#include "items/StoreData.h"

#include "core/JsonFields.h"
#include "items/InventoryComponent.h"

#include "platform/Log.h"
#include "platform/ProcessState.h"

#include <map>

namespace {
struct Registries {
    std::map<std::string, StoreData> data;
    std::map<std::string, StoreData> assets;
};

// Built on the first call, so it is ready even when another static initialiser asks for it.
Registries& All()
{
    static Registries r;
    return r;
}

// A new process starts from the game data again; the data itself is installed once.
const bool registered = ProcessState::Register("StoreData", [] { All().assets.clear(); });

using Need = JsonFields::Need;
using Node = JsonFields::Node;

constexpr JsonFields::Range Count { 0, 1000000 };
}

StoreData& StoreData::Asset(const std::string& name)
{
    Registries& r = All();
    auto it = r.assets.find(name);
    if (it != r.assets.end())
        return it->second;
    StoreData made;
    if (auto d = r.data.find(name); d != r.data.end()) {
        made = d->second;
    } else {
        Log::Error("StoreData: no registry data named \"{}\"", name);
        // An unknown name still gets an empty registry, which is then kept like any other, so the
        // error is logged once and not on each call.
        made.storeName = name;
    }
    for (StoreItem& slot : made.items) {
        // "Helm[3]" at level 3 loads the template of "Helm"; a name without a level or closing
        // bracket, such as "HealthPotion", is loaded as it stands.
        if (!slot.name.empty())
            slot.itemTemplate = InventoryComponent::Load(InventoryComponent::Folder + "/"
                + (slot.lvl >= 1 && slot.name.back() == ']' ? BaseId(slot.name, slot.lvl) : slot.name));
    }
    return r.assets.emplace(name, std::move(made)).first->second;
}

void StoreData::RegisterData(StoreData data)
{
    // Copied first, because the move below empties the string inside data.
    const std::string name = data.storeName;
    All().data[name] = std::move(data);
    // Makes the next Asset call copy the new data. References obtained earlier for this name are
    // invalid from here on.
    All().assets.erase(name);
}

bool StoreData::HasData(const std::string& name)
{
    return All().data.contains(name);
}

bool StoreData::FromJson(std::string_view text, StoreData& out, std::string& error)
{
    JsonFields r("data/items/registry.json");
    const Node root = r.Parse(text);
    StoreData result;
    int freeSlots = 0;
    r.Read(root, "storeName", result.storeName);
    r.Read(root, "freeSlots", freeSlots, Need::Optional, { 0, 100000 });
    const Node items = r.List(root, "items", Need::Required);
    for (size_t i = 0; i < r.Size(items); ++i) {
        const Node o = r.ObjectAt(items, i);
        StoreItem s;
        // The chain stops at the first field that fails, and Result below turns that into the
        // error.
        if (!r.Read(o, "name", s.name) || !r.Read(o, "namepublic", s.namepublic)
            || !r.Read(o, "description", s.description) || !r.Read(o, "damage", s.damage)
            || !r.Read(o, "def", s.def) || !r.Read(o, "agility", s.agility)
            || !r.Read(o, "intellect", s.intellect) || !r.Read(o, "count", s.count, Need::Optional, Count)
            || !r.Read(o, "lvl", s.lvl, Need::Optional, Count) || !r.Read(o, "type", s.type)
            || !r.Read(o, "subtype", s.subtype))
            break;
        if (s.name.empty() || s.namepublic.empty()) {
            r.Fail(o, "\"name\" and \"namepublic\" must not be empty (free slots come from \"freeSlots\")");
            break;
        }
        result.items.push_back(std::move(s));
    }
    if (!r.Result(error))
        return false;
    // Default slots have an empty public name, which is what FirstFree looks for: 12 listed items
    // and 50 free slots give 62.
    result.items.resize(result.items.size() + static_cast<size_t>(freeSlots));
    out = std::move(result);
    return true;
}

int StoreData::IndexOf(const std::string& name) const
{
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].name == name)
            return static_cast<int>(i);
    }
    return -1;
}

// The pointer leads into the vector, so it is valid only until items is resized.
StoreItem* StoreData::Find(const std::string& name)
{
    const int i = IndexOf(name);
    return i < 0 ? nullptr : &items[static_cast<size_t>(i)];
}

int StoreData::FirstFree() const
{
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].IsFree())
            return static_cast<int>(i);
    }
    return -1;
}

const StoreItem* StoreData::LevelOne(const std::string& id) const
{
    for (const StoreItem& s : items) {
        // The last three characters stand for "[1]": "Helm[1]" has 7, so the first 4 are compared
        // with the identifier. The size test comes first because the subtraction would wrap on
        // shorter names.
        if (s.lvl == 1 && s.name.size() >= 3 && s.name.compare(0, s.name.size() - 3, id) == 0
            && s.name.size() - 3 == id.size())
            return &s;
    }
    return nullptr;
}

StoreItem StoreData::Scaled(const StoreItem& levelOne, int lvl)
{
    StoreItem out = levelOne;
    // Damage 10 at level 3 takes two passes, 12 and then 14.4; a level of 1 or less takes none.
    // The name stays that of the level-one variant.
    for (int i = 1; i < lvl; ++i) {
        out.damage = out.damage * 1.2f;
        out.def = out.def * 1.2f;
        out.agility = out.agility * 1.13f;
        out.intellect = out.intellect * 1.13f;
    }
    out.lvl = lvl;
    return out;
}

std::string StoreData::VariantName(const std::string& id, int lvl)
{
    return id + "[" + std::to_string(lvl) + "]";
}

std::string StoreData::BaseId(const std::string& variant, int lvl)
{
    const size_t cut = static_cast<size_t>(GetMinLength(lvl));
    // Cuts by length alone without looking at the brackets; a name shorter than the suffix gives
    // an empty string.
    return variant.size() >= cut ? variant.substr(0, variant.size() - cut) : std::string {};
}

int StoreData::GetMinLength(int lvl)
{
    // "[7]" has 3 characters, "[42]" has 4 and "[250]" has 5.
    if (lvl < 10)
        return 3;
    if (lvl < 100)
        return 4;
    return 5;
}
