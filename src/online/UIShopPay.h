#pragma once

#include "online/ServerAnswer.h"

#include "platform/Component.h"

#include <string>

class GameObject;
class Text;

// The pay window of the web store: the chosen goods, one button per payment method that opens
// the server's payment page in the browser, and the collection of credits when it closes.
class UIShopPay : public Component {
    struct Statics {
        UIShopPay* uIShopPay { nullptr };
        shopdetail shopDetail {};
    };
    static Statics statics;
    static const bool resetRegistered;

public:
    // The first pay window created, and the goods it is showing.
    static inline UIShopPay*& uIShopPay = statics.uIShopPay;
    static inline shopdetail& shopDetail = statics.shopDetail;

    static constexpr const char* PaymentNotice = "Please complete the payment in the new window.";

    // Set in the scene.
    GameObject* panel { nullptr };
    GameObject* goDiamond { nullptr };
    GameObject* goGlod { nullptr };
    Text* txtPrice { nullptr };
    Text* txtCoin { nullptr };

    void Awake() override;
    void OnDestroy() override;

    static void OpenPayWindow(const shopdetail& detail);
    void JumpToPayOnClick(const std::string& paymentid);
    void BuyCoinOnclick(const std::string& url);
    void ButtonClose();

    // The payment page for the signed-in account and the goods shown, every value percent-
    // encoded; empty when the server address must not be used.
    static std::string PaymentAddress(const std::string& paymentid);
};
