#pragma once

// The rewarded ads and the gem shop in the scenes, built from the engine's UI model:
//   "Manager"                   AdsOnScene and AdsManager beside the game manager (hub and battle)
//   Canvas/Shop                 Shop; its panel "PanelShop" (the hub menu's BtnShop opens it) with
//                               the tabs "Tab0".."Tab3" (highlight "Select"), the pages
//                               "Page0".."Page3", the chest cards "Chest0".."Chest2" (buttons "Buy",
//                               "About"), the rune cards "Rune0".."Rune2" (button "Buy"), the free
//                               chest "BtnAdChest" with "TimerAd", balances "VaultGem", "VaultGold";
//                               the chest descriptions "PanelAbout" with "About0".."About2";
//                               pages 1 and 2 lead to the web store ("OpenStore", signed in only)
//   Canvas/AskForAds            AskForAds; its panel "PanelAds" with "Watch" and "No"
//   Canvas/BtnAds               opens the ad confirmation (hub)
// Pictures are painted for "ads/".
class AdsContent {
public:
    static void RegisterArt();
    static void BuildManager();
    static void BuildShop();
    static void BuildAskForAds();
};
