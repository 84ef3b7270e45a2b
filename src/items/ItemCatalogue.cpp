/*
 * Turns the catalogue's JSON text into two lists, equipment entries and item templates, and
 * answers questions about them by identifier, index or type. FromJson builds a separate catalogue,
 * SetMain moves one over the process-wide instance, and Main hands that instance out read-only.
 * Lookups by identifier scan from the front, so the first duplicate wins. The pointers returned
 * lead into the vectors, so a later SetMain or a change to the lists can leave them dangling.
 */
#include "items/ItemCatalogue.h"

#include "core/JsonFields.h"

namespace {
// A function-local static is built on the first call, so other static initialisers can use it
// whatever the order of the source files.
ItemCatalogue& MainCatalogue()
{
    static ItemCatalogue catalogue;
    return catalogue;
}

using Need = JsonFields::Need;
using Node = JsonFields::Node;

// Catalogue codes stay small numbers; anything larger is a typing error.
constexpr JsonFields::Range Code { -1000000, 1000000 };

bool ReadTemplate(JsonFields& r, const Node& o, ItemTemplateInfo& t)
{
    if (!r.Read(o, "id", t.id, Need::NonEmpty)
        || !r.Read(o, "limit", t.limit, Need::Optional, { 1, 1000000 }))
        return false;
    std::string size;
    if (!r.Read(o, "size", size))
        return false;
    // An absent "size" skips the parse, which leaves the template at its default size1x1.
    if (r.Find(o, "size")) {
        auto shape = InventoryShape::Parse(size);
        if (!shape)
            return r.Fail(o, "size", "is \"" + size + "\", not a shape name such as \"size2x3\"");
        t.size = *shape;
    }
    return true;
}
}

const ItemCatalogue& ItemCatalogue::Main()
{
    return MainCatalogue();
}

void ItemCatalogue::SetMain(ItemCatalogue catalogue)
{
    MainCatalogue() = std::move(catalogue);
}

bool ItemCatalogue::FromJson(std::string_view text, ItemCatalogue& out, std::string& error)
{
    JsonFields r("data/items/catalogue.json");
    const Node root = r.Parse(text);
    ItemCatalogue result;
    const Node entries = r.List(root, "entries", Need::Required);
    for (size_t i = 0; i < r.Size(entries); ++i) {
        const Node o = r.ObjectAt(entries, i);
        CatalogueEntry e;
        ItemTemplateInfo t;
        // The chain stops at the first field that fails. ReadTemplate reads "id" again from the
        // same object, so an entry and its template share one identifier.
        if (!r.Read(o, "id", e.id, Need::NonEmpty) || !r.Read(o, "spriteId", e.spriteId, Need::NonEmpty)
            || !r.Read(o, "rarity", e.rarity, Need::Required, Code)
            || !r.Read(o, "type", e.type, Need::Required, Code)
            || !r.Read(o, "itemClass", e.itemClass, Need::Optional, Code) || !ReadTemplate(r, o, t))
            break;
        // Both lists grow together here, so templates[i] belongs to items[i]; the extra templates
        // come after them.
        result.items.push_back(std::move(e));
        result.templates.push_back(std::move(t));
    }
    const Node extra = r.List(root, "templates");
    for (size_t i = 0; i < r.Size(extra); ++i) {
        ItemTemplateInfo t;
        if (!ReadTemplate(r, r.ObjectAt(extra, i), t))
            break;
        result.templates.push_back(std::move(t));
    }
    // The loops above only break on a failure; it is reported here, before `out` is touched, so a
    // half-read result is dropped.
    if (!r.Result(error))
        return false;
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

const CatalogueEntry* ItemCatalogue::Find(const std::string& id) const
{
    return At(IndexOf(id));
}

const CatalogueEntry* ItemCatalogue::At(int index) const
{
    // The negative test comes before the cast, as -1 cast to size_t would become a huge index.
    // Find relies on this to turn IndexOf's -1 into null.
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
    // Three names share one code, so the way back is not exact: "Bow" gives 6, and TypeName(6)
    // gives "Weapon".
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
