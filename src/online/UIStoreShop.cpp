/*
 * Builds the tiles for one kind of goods, spread over several frames. OnEnable either starts the
 * build or resumes one that was cut short, and nextTile, kept in the object rather than in the
 * routine, marks how far it got. The goods are copied out of the account model's list, so later
 * changes to that list do not reach a shop already built.
 */
#include "online/UIStoreShop.h"

#include "online/PlayerDataModel.h"
#include "online/UIStoreShopItem.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/UI.h"

#include <algorithm>
#include <fmt/format.h>

void UIStoreShop::OnEnable()
{
    if (!isInitialized)
        Initialize();
    else if (nextTile < currentShopList.size())
        // Hidden while its tiles were being made: the routine ended with it, so go on.
        StartRoutine(CreateTiles());
}

void UIStoreShop::Initialize()
{
    const std::string kind = ShopItemTypeName(shopItemType);
    currentShopList.clear();
    for (const auto& goods : PlayerDataModel::shopList)
        if (goods.type == kind)
            currentShopList.push_back(goods);
    if (currentShopList.empty())
        return;
    // Like the empty list, this returns before isInitialized is set, so the next OnEnable tries
    // again.
    if (!contentParent || shopItemPrefab.empty()) {
        Log::Error("UIStoreShop: the {} list on '{}' has no content parent or tile template", kind, gameObject()->name);
        return;
    }
    isInitialized = true;
    nextTile = 0;
    ClearExistingItems();
    StartRoutine(CreateTiles());
}

void UIStoreShop::ClearExistingItems()
{
    if (!contentParent)
        return;
    // Walks a local vector, so changes to the parent's children do not disturb the loop.
    std::vector<GameObject*> children = contentParent->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        Destroy(*it);
}

Routine UIStoreShop::CreateTiles()
{
    const std::vector<shopdetail>& goods = currentShopList;
    while (nextTile < goods.size()) {
        // Seven goods make batches ending at 3, 6 and 7.
        const size_t batchEnd = std::min(goods.size(), nextTile + TilesPerFrame);
        for (; nextTile < batchEnd; ++nextTile) {
            const size_t k = nextTile;
            const float index = static_cast<float>(k);
            GameObject* tile = shopItemPrefab.Instantiate({ index * 150 + 5, 0, 0 }, 0, contentParent);
            // The loop still advances: a tile that could not be made is skipped, not retried, and
            // its place stays empty.
            if (!tile)
                continue;
            tile->name = fmt::format("ShopItem_{}", k);
            tile->transform().SetLocalPosition(Vector3 { index * 150 + 5, 0, 0 });
            // Set last, so the scene's layout decides where a tile has a rectangle. With the
            // default origin and step, tile 2 gets x = 5 + 2 * 150 = 305, the same number as
            // above.
            if (auto* rect = tile->GetComponent<RectTransform>())
                rect->anchoredPosition = tileOrigin + tileStep * index;
            if (auto* item = tile->GetComponent<UIStoreShopItem>())
                item->SetData(goods[k]);
            else
                Log::Error("UIStoreShop: the tile template '{}' has no UIStoreShopItem", shopItemPrefab.name);
        }
        // No wait after the last batch; the routine ends in that frame.
        if (nextTile < goods.size())
            co_await NextFrame {};
    }
}
