/*
 * Loads the list of goods from a JSON array and looks entries up by id. LoadFile reads the whole
 * file and hands it to LoadText, which checks entry by entry and returns the first problem as
 * text, or nothing on success. Find and Amount then rely on those checks.
 */
#include "GoodsCatalog.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <set>
#include <sstream>

int64_t Goods::Amount() const
{
    // Cannot throw for a loaded entry, whose coin is 1 to 12 digits; "0060" gives 60. An empty
    // coin would throw.
    return std::stoll(coin);
}

std::optional<std::string> GoodsCatalog::LoadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "GoodsCatalog: cannot read " + path;
    std::ostringstream text;
    text << in.rdbuf();
    return LoadText(text.str(), path);
}

std::optional<std::string> GoodsCatalog::LoadText(const std::string& json, const std::string& origin)
{
    // With exceptions off, malformed JSON comes back as a discarded value, tested next.
    const auto doc = nlohmann::json::parse(json, nullptr, false);
    if (doc.is_discarded() || !doc.is_array())
        return "GoodsCatalog: " + origin + " is not a JSON array";
    std::vector<Goods> loaded;
    std::set<int64_t> ids;
    for (std::size_t i = 0; i < doc.size(); ++i) {
        const auto& e = doc[i];
        const std::string where = "GoodsCatalog: " + origin + " entry " + std::to_string(i) + ": ";
        if (!e.is_object())
            return where + "not an object";
        Goods g;
        // contains must come first: on a const object, operator[] with a missing key is undefined
        // behaviour.
        if (!e.contains("goodsid") || !e["goodsid"].is_number_integer() || e["goodsid"].get<int64_t>() <= 0)
            return where + "'goodsid' must be a positive integer";
        g.goodsId = e["goodsid"].get<int64_t>();
        if (!ids.insert(g.goodsId).second)
            return where + "'goodsid' " + std::to_string(g.goodsId) + " is used twice";
        if (!e.contains("coin") || !e["coin"].is_string())
            return where + "'coin' must be a text of digits";
        g.coin = e["coin"].get<std::string>();
        // Twelve digits at most, 999999999999, fit an int64_t, so Amount cannot overflow.
        if (g.coin.empty() || g.coin.size() > 12
            || g.coin.find_first_not_of("0123456789") != std::string::npos)
            return where + "'coin' must be a text of digits";
        if (!e.contains("image") || !e["image"].is_string() || e["image"].get<std::string>().empty())
            return where + "'image' must be a picture file name";
        g.image = e["image"].get<std::string>();
        if (!e.contains("price") || !e["price"].is_number_integer() || e["price"].get<int64_t>() < 0)
            return where + "'price' must be a whole number of cents";
        g.priceCents = e["price"].get<int64_t>();
        if (!e.contains("type") || !e["type"].is_string()
            || (e["type"].get<std::string>() != "coin" && e["type"].get<std::string>() != "gem"))
            return where + "'type' must be \"coin\" or \"gem\"";
        g.type = e["type"].get<std::string>();
        loaded.push_back(std::move(g));
    }
    // Replaced only once every entry has passed, so a failed load keeps the previous list.
    // Pointers from Find do not survive this.
    goods = std::move(loaded);
    return std::nullopt;
}

const Goods* GoodsCatalog::Find(int64_t goodsId) const
{
    for (const auto& g : goods)
        if (g.goodsId == goodsId)
            return &g;
    return nullptr;
}
