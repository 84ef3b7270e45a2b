#include "items/ItemCatalogue.h"


#include <nlohmann/json.hpp>

namespace {
ItemCatalogue& MainCatalogue()
{
    static ItemCatalogue catalogue;
    return catalogue;
}


using nlohmann::json;

bool ReadInt(const json& o, const char* key, int& out, bool required, std::string& error, const std::string& where)
{
    auto it = o.find(key);
    if (it == o.end()) {
        if (required)
            error = where + ": missing \"" + key + "\"";
        return !required;
    }
    if (!it->is_number_integer()) {
        error = where + ": \"" + key + "\" is not an integer";
        return false;
    }
    const auto v = it->get<long long>();
    if (v < -1000000 || v > 1000000) {
        error = where + ": \"" + key + "\" is out of range";
        return false;
    }
    out = static_cast<int>(v);
    return true;
}

bool ReadString(const json& o, const char* key, std::string& out, std::string& error, const std::string& where)
{
    auto it = o.find(key);
    if (it == o.end() || !it->is_string() || it->get_ref<const std::string&>().empty()) {
        error = where + ": \"" + key + "\" must be a non-empty string";
        return false;
    }
    out = it->get<std::string>();
    return true;
}

bool ReadTemplate(const json& o, ItemTemplateInfo& t, std::string& error, const std::string& where)
{
    if (!ReadString(o, "id", t.id, error, where))
        return false;
    if (!ReadInt(o, "limit", t.limit, false, error, where))
        return false;
    if (t.limit < 1) {
        error = where + ": \"limit\" must be at least 1";
        return false;
    }
    if (auto it = o.find("size"); it != o.end()) {
        auto shape = it->is_string() ? InventoryShape::Parse(it->get<std::string>()) : std::nullopt;
        if (!shape) {
            error = where + ": \"size\" is not a shape name";
            return false;
        }
        t.size = *shape;
    }
    return true;
}
}

const ItemCatalogue& ItemCatalogue::Main() { return MainCatalogue(); }

void ItemCatalogue::SetMain(ItemCatalogue catalogue) { MainCatalogue() = std::move(catalogue); }

bool ItemCatalogue::FromJson(std::string_view text, ItemCatalogue& out, std::string& error)
{
    json root = json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        error = "not a JSON object";
        return false;
    }
    ItemCatalogue result;
    auto entries = root.find("entries");
    if (entries == root.end() || !entries->is_array()) {
        error = "\"entries\" must be a list";
        return false;
    }
    for (size_t i = 0; i < entries->size(); ++i) {
        const json& o = (*entries)[i];
        const std::string where = "entries[" + std::to_string(i) + "]";
        if (!o.is_object()) {
            error = where + ": not an object";
            return false;
        }
        CatalogueEntry e;
        ItemTemplateInfo t;
        if (!ReadString(o, "id", e.id, error, where) || !ReadString(o, "spriteId", e.spriteId, error, where)
            || !ReadInt(o, "rarity", e.rarity, true, error, where) || !ReadInt(o, "type", e.type, true, error, where)
            || !ReadInt(o, "itemClass", e.itemClass, false, error, where) || !ReadTemplate(o, t, error, where))
            return false;
        result.items.push_back(std::move(e));
        result.templates.push_back(std::move(t));
    }
    if (auto extra = root.find("templates"); extra != root.end()) {
        if (!extra->is_array()) {
            error = "\"templates\" must be a list";
            return false;
        }
        for (size_t i = 0; i < extra->size(); ++i) {
            const std::string where = "templates[" + std::to_string(i) + "]";
            if (!(*extra)[i].is_object()) {
                error = where + ": not an object";
                return false;
            }
            ItemTemplateInfo t;
            if (!ReadTemplate((*extra)[i], t, error, where))
                return false;
            result.templates.push_back(std::move(t));
        }
    }
    out = std::move(result);
    return true;
}

int ItemCatalogue::IndexOf(const std::string& id) const
{
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].id == id)
            return static_cast<int>(i);
    }
    return -1;
}

const CatalogueEntry* ItemCatalogue::Find(const std::string& id) const { return At(IndexOf(id)); }

const CatalogueEntry* ItemCatalogue::At(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= items.size())
        return nullptr;
    return &items[static_cast<size_t>(index)];
}

const ItemTemplateInfo* ItemCatalogue::Template(const std::string& id) const
{
    for (const auto& t : templates) {
        if (t.id == id)
            return &t;
    }
    return nullptr;
}

int ItemCatalogue::TypeCode(const std::string& type)
{
    if (type == "Helmet")
        return TypeHelmet;
    if (type == "Armor")
        return TypeArmor;
    if (type == "Shield")
        return TypeShield;
    if (type == "Weapon" || type == "Sword" || type == "Bow")
        return TypeWeapon;
    return 0;
}

std::string ItemCatalogue::TypeName(int code)
{
    switch (code) {
    case TypeHelmet:
        return "Helmet";
    case TypeArmor:
        return "Armor";
    case TypeShield:
        return "Shield";
    case TypeWeapon:
        return "Weapon";
    default:
        return {};
    }
}
