#include "items/StoreData.h"

#include "items/InventoryComponent.h"

#include "platform/Log.h"
#include "platform/ProcessState.h"

#include <map>
#include <nlohmann/json.hpp>

namespace {
struct Registries {
    std::map<std::string, StoreData> data;
    std::map<std::string, StoreData> assets;
};

Registries& All()
{
    static Registries r;
    return r;
}

// A new process starts from the game data again; the data itself is installed once.
const bool registered = ProcessState::Register("StoreData", [] { All().assets.clear(); });

using nlohmann::json;

bool Str(const json& o, const char* key, std::string& out, std::string& error, const std::string& where)
{
    auto it = o.find(key);
    if (it == o.end())
        return true;
    if (!it->is_string()) {
        error = where + ": \"" + key + "\" is not a string";
        return false;
    }
    out = it->get<std::string>();
    return true;
}

bool Num(const json& o, const char* key, float& out, std::string& error, const std::string& where)
{
    auto it = o.find(key);
    if (it == o.end())
        return true;
    if (!it->is_number()) {
        error = where + ": \"" + key + "\" is not a number";
        return false;
    }
    out = it->get<float>();
    return true;
}

bool Int(const json& o, const char* key, int& out, std::string& error, const std::string& where)
{
    auto it = o.find(key);
    if (it == o.end())
        return true;
    if (!it->is_number_integer() || it->get<long long>() < 0 || it->get<long long>() > 1000000) {
        error = where + ": \"" + key + "\" is not an integer from 0 to 1000000";
        return false;
    }
    out = it->get<int>();
    return true;
}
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
        made.storeName = name;
    }
    for (StoreItem& slot : made.items) {
        if (!slot.name.empty())
            slot.itemTemplate = InventoryComponent::Load(InventoryComponent::Folder + "/"
                + (slot.lvl >= 1 && slot.name.back() == ']' ? BaseId(slot.name, slot.lvl) : slot.name));
    }
    return r.assets.emplace(name, std::move(made)).first->second;
}

void StoreData::RegisterData(StoreData data)
{
    const std::string name = data.storeName;
    All().data[name] = std::move(data);
    All().assets.erase(name);
}

bool StoreData::HasData(const std::string& name) { return All().data.contains(name); }

bool StoreData::FromJson(std::string_view text, StoreData& out, std::string& error)
{
    json root = json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        error = "not a JSON object";
        return false;
    }
    StoreData result;
    if (!Str(root, "storeName", result.storeName, error, "registry"))
        return false;
    int freeSlots = 0;
    if (!Int(root, "freeSlots", freeSlots, error, "registry"))
        return false;
    if (freeSlots > 100000) {
        error = "registry: \"freeSlots\" is above 100000";
        return false;
    }
    auto items = root.find("items");
    if (items == root.end() || !items->is_array()) {
        error = "registry: \"items\" must be a list";
        return false;
    }
    for (size_t i = 0; i < items->size(); ++i) {
        const json& o = (*items)[i];
        const std::string where = "items[" + std::to_string(i) + "]";
        if (!o.is_object()) {
            error = where + ": not an object";
            return false;
        }
        StoreItem s;
        if (!Str(o, "name", s.name, error, where) || !Str(o, "namepublic", s.namepublic, error, where)
            || !Str(o, "description", s.description, error, where) || !Num(o, "damage", s.damage, error, where)
            || !Num(o, "def", s.def, error, where) || !Num(o, "agility", s.agility, error, where)
            || !Num(o, "intellect", s.intellect, error, where) || !Int(o, "count", s.count, error, where)
            || !Int(o, "lvl", s.lvl, error, where) || !Str(o, "type", s.type, error, where)
            || !Str(o, "subtype", s.subtype, error, where))
            return false;
        if (s.name.empty() || s.namepublic.empty()) {
            error = where + ": \"name\" and \"namepublic\" must not be empty (free slots come from \"freeSlots\")";
            return false;
        }
        result.items.push_back(std::move(s));
    }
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
        if (s.lvl == 1 && s.name.size() >= 3 && s.name.compare(0, s.name.size() - 3, id) == 0
            && s.name.size() - 3 == id.size())
            return &s;
    }
    return nullptr;
}

StoreItem StoreData::Scaled(const StoreItem& levelOne, int lvl)
{
    StoreItem out = levelOne;
    for (int i = 1; i < lvl; ++i) {
        out.damage = out.damage * 1.2f;
        out.def = out.def * 1.2f;
        out.agility = out.agility * 1.13f;
        out.intellect = out.intellect * 1.13f;
    }
    out.lvl = lvl;
    return out;
}

std::string StoreData::VariantName(const std::string& id, int lvl) { return id + "[" + std::to_string(lvl) + "]"; }

std::string StoreData::BaseId(const std::string& variant, int lvl)
{
    const size_t cut = static_cast<size_t>(GetMinLength(lvl));
    return variant.size() >= cut ? variant.substr(0, variant.size() - cut) : std::string {};
}

int StoreData::GetMinLength(int lvl)
{
    if (lvl < 10)
        return 3;
    if (lvl < 100)
        return 4;
    return 5;
}
