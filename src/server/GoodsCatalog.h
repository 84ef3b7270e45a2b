#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One pack of the web store as the game lists it.
struct Goods {
    int64_t goodsId { 0 };
    // The amount as the game shows it; also the number of coins or gems it credits.
    std::string coin {};
    std::string image {};
    int64_t priceCents { 0 };
    // "coin" or "gem".
    std::string type {};

    int64_t Amount() const;
};

// The goods list from data/goods.json. Keys of each entry: goodsid (positive integer, unique),
// coin (decimal digits as text), image (picture file name), price (cents, integer),
// type ("coin" or "gem").
class GoodsCatalog {
public:
    // An error text naming the file, the entry and the key when the file is unusable.
    std::optional<std::string> LoadFile(const std::string& path);
    std::optional<std::string> LoadText(const std::string& json, const std::string& origin);

    const std::vector<Goods>& All() const { return goods; }
    const Goods* Find(int64_t goodsId) const;

private:
    std::vector<Goods> goods {};
};
