#pragma once

#include <string>

// The kind of goods a web-store list shows; compared by name with the goods' `type`.
enum class ShopItemType { gem, coin };

inline std::string ShopItemTypeName(ShopItemType type) { return type == ShopItemType::gem ? "gem" : "coin"; }
