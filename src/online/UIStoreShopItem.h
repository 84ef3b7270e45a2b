#pragma once

#include "online/ServerAnswer.h"

#include "platform/Component.h"

#include <string>

class Button;
class Image;
class Text;

// One goods tile of the web store: amount, picture and price, and a buy button that opens the
// pay window for these goods.
class UIStoreShopItem : public Component {
public:
    int goodsid { 0 };
    // Set in the template.
    Text* txtTitle { nullptr };
    Image* imgId { nullptr };
    Text* txtPrice { nullptr };
    Button* btnBuy { nullptr };
    shopdetail detail;

    void OnEnable() override;
    void OnDisable() override;

    void SetData(const shopdetail& data);
    void BuyItemOnclick();

    // "12,000": the amount text as a number with group separators and no decimals; a text
    // that is no number is shown as it stands.
    static std::string AmountText(const std::string& coin);
    // "$1.99" for 199 cents.
    static std::string PriceText(int cents);
    // "shopIcon/coin_small" for "coin_small.png".
    static std::string PictureName(const std::string& image);
};
