/*
 * Shows the chosen goods in the scene's pay window and sends the player to the server's payment
 * page. OpenPayWindow keeps the goods in a static that PaymentAddress reads later, so the window
 * has to be opened before a payment button is pressed. No result of the payment comes back here;
 * closing the window asks the account model instead and redraws the currency.
 */
#include "online/UIShopPay.h"

#include "core/Currency.h"
#include "core/UIScript.h"
#include "online/HttpDataManager.h"
#include "online/PlayerDataModel.h"
#include "online/UIStoreShopItem.h"
#include "online/WebPage.h"

#include "platform/GameObject.h"
#include "platform/HttpClient.h"
#include "platform/Log.h"
#include "platform/Platform.h"
#include "platform/ProcessState.h"
#include "platform/UI.h"

UIShopPay::Statics UIShopPay::statics;
const bool UIShopPay::resetRegistered = ProcessState::Register("UIShopPay", [] { statics = {}; });

namespace {
}

// The first window keeps the slot and later ones leave it alone. OnDestroy therefore clears it
// only for its owner, so destroying a second window does not unregister the first.
void UIShopPay::Awake()
{
    if (!uIShopPay)
        uIShopPay = this;
}

void UIShopPay::OnDestroy()
{
    if (uIShopPay == this)
        uIShopPay = nullptr;
}

void UIShopPay::OpenPayWindow(const shopdetail& detail)
{
    UIShopPay* window = uIShopPay;
    if (!window) {
        Log::Error("UIShopPay: no pay window in this scene for goods {}", detail.goodsid);
        return;
    }
    if (window->panel)
        window->panel->SetActive(true);
    // A copy, so the payment address does not depend on the tile that opened the window.
    shopDetail = detail;
    if (window->txtPrice)
        window->txtPrice->text = UIStoreShopItem::PriceText(detail.price);
    if (window->txtCoin)
        window->txtCoin->text = UIStoreShopItem::AmountText(detail.coin);
    // The picture is chosen by the start of the file name, not by `type`: "coin_small.png" shows
    // goGlod, a name starting with "icon" shows goDiamond, and others show neither.
    if (window->goGlod)
        window->goGlod->SetActive(detail.image.rfind("coin", 0) == 0);
    if (window->goDiamond)
        window->goDiamond->SetActive(detail.image.rfind("icon", 0) == 0);
}

std::string UIShopPay::PaymentAddress(const std::string& paymentid)
{
    const std::string base = HttpDataManager::BaseAddress();
    if (base.empty())
        return {};
    const auto& model = PlayerDataModel::GetInstance();
    // The goods id is an integer, so its digits need no escaping.
    return base + "/api/payment?" + "userid=" + HttpClient::Escape(model.userID)
        + "&token=" + HttpClient::Escape(model.userToken) + "&goodsid=" + std::to_string(shopDetail.goodsid)
        + "&paymentid=" + HttpClient::Escape(paymentid);
}

void UIShopPay::JumpToPayOnClick(const std::string& paymentid)
{
    const std::string address = PaymentAddress(paymentid);
    if (address.empty())
        return;
    UIScript::Alert(PaymentNotice);
    // The address carries the session's token: it is opened, never shown.
    WebPage::Open(address, nullptr, true);
}

void UIShopPay::BuyCoinOnclick(const std::string& url)
{
    WebPage::Open(url);
}

void UIShopPay::ButtonClose()
{
    if (PlayerDataModel::HasWebStore())
        PlayerDataModel::GetInstance().GetShopInfo([](int, int) { Currency::FlushUI(); });
    if (panel)
        panel->SetActive(false);
}
