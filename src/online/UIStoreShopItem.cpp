/*
 * Fills a goods tile from its record and hands that record to the pay window when the buy button
 * is pressed. The tile keeps its own copy, so SetData has to run before a press means anything.
 * The text helpers are static because the pay window formats its amount and price with them too.
 */
#include "online/UIStoreShopItem.h"

#include "online/UIShopPay.h"

#include "platform/FloatChars.h"
#include "platform/Log.h"
#include "platform/UI.h"

#include <cmath>
#include <fmt/format.h>

void UIStoreShopItem::OnEnable()
{
    if (btnBuy)
        btnBuy->onClick.AddListener([this] { BuyItemOnclick(); });
}

// Balances OnEnable: without it, each hide and show would add another listener and one press would
// open the window several times.
void UIStoreShopItem::OnDisable()
{
    if (btnBuy)
        btnBuy->onClick.RemoveAllListeners();
}

void UIStoreShopItem::SetData(const shopdetail& data)
{
    detail = data;
    goodsid = data.goodsid;
    if (txtTitle)
        txtTitle->text = AmountText(data.coin);
    if (imgId)
        imgId->sprite = Sprite { PictureName(data.image) };
    if (txtPrice)
        txtPrice->text = PriceText(data.price);
}

void UIStoreShopItem::BuyItemOnclick()
{
    UIShopPay::OpenPayWindow(detail);
}

std::string UIStoreShopItem::AmountText(const std::string& coin)
{
    const std::optional<double> parsed = FloatChars::ParseDouble(coin);
    const double value = parsed.value_or(0);
    // The bound keeps llround within the range of long long, which ends near 9.2e18.
    if (!parsed || !std::isfinite(value) || std::fabs(value) >= 1e18) {
        Log::Warn("UIStoreShopItem: the amount '{}' is not a number; shown as it is", coin.substr(0, 40));
        return coin;
    }
    const long long whole = std::llround(value);
    std::string digits = std::to_string(whole < 0 ? -whole : whole);
    std::string out;
    // A comma goes in where the digits left are a multiple of three: in "12000" that is at i = 2,
    // giving "12,000". The test for i > 0 keeps "120" from starting with one.
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out.push_back(',');
        out.push_back(digits[i]);
    }
    return whole < 0 ? "-" + out : out;
}

std::string UIStoreShopItem::PriceText(int cents)
{
    return fmt::format("${:.2f}", cents / 100.0);
}

std::string UIStoreShopItem::PictureName(const std::string& image)
{
    std::string name = image;
    // Removes every ".png", not just an ending; each pass shortens the name, so the loop ends.
    for (auto at = name.find(".png"); at != std::string::npos; at = name.find(".png"))
        name.erase(at, 4);
    return "shopIcon/" + name;
}
