#pragma once

#include "online/ServerAnswer.h"
#include "online/ShopItemType.h"

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Prefabs.h"
#include "platform/Routine.h"

#include <vector>

class GameObject;

// One goods list of the web store (gems or gold): the goods of its kind from the account
// model's list, as tiles made from a template a few per frame. Built once per object; a list
// that finds no goods of its kind tries again the next time it is shown.
class UIStoreShop : public Component {
public:
    // Tiles created per frame.
    static constexpr int TilesPerFrame = 3;

    // Set in the scene.
    ShopItemType shopItemType { ShopItemType::coin };
    GameObject* contentParent { nullptr };
    PrefabRef shopItemPrefab;
    // Where tile k's rectangle goes: tileOrigin + k * tileStep (a layout the scene may choose).
    Vector2 tileOrigin { 5, 0 };
    Vector2 tileStep { 150, 0 };

    std::vector<shopdetail> currentShopList;
    bool isInitialized { false };
    // The next tile to create; the list is complete when it reaches the end.
    size_t nextTile { 0 };

    void OnEnable() override;

    void Initialize();
    void ClearExistingItems();

private:
    Routine CreateTiles();
};
