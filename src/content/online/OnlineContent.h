#pragma once

class GameObject;

// The online panels of the scenes, built from the engine's UI model:
//   "HttpDataManager"          the account server client (hub and battle)
//   Canvas/BtnSettings         opens the settings panel (hub and battle)
//   Canvas/BtnWebStore         opens the web store (hub)
//   Canvas/UserLevel           the player's level label (hub)
//   Canvas/AccountWindow       UIWindowAccount; its panel "PanelAccount" (hub)
//   Canvas/SettingsWindow      SettingsScript; its panel "PanelSettings" (hub and battle)
//   Canvas/PanelWebStore       the gold and gem lists "CoinList", "GemList" (hub)
//   Canvas/PanelWebStore/PayWindow   UIShopPay; its panel "PanelPay" with "PayCard", "PayPal"
// Goods tiles are the template "UI/ShopItem"; goods pictures are painted for "shopIcon/".
class OnlineContent {
public:
    static constexpr const char* ShopItemPrefab = "UI/ShopItem";

    static void BuildClient();
    static void BuildAccountWindow();
    static void BuildSettings();
    static void BuildWebStore();
    static void BuildHubButtons();
    static void RegisterTemplates();
};
