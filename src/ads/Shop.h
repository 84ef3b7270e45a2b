#pragma once

#include "platform/Component.h"
#include "platform/Rendering.h"

#include <array>
#include <chrono>
#include <string>
#include <vector>

class Button;
class GameObject;
class Text;

// The hub's gem shop: three treasure chests of rising price and three kinds of rune, bought
// with gems. The cheapest chest is also given free after a rewarded video, at most once every
// five minutes; that countdown keeps running while the game is closed and while the player is
// in battle. Opening the panel collects the credits the account server holds for the player.
class Shop : public Component {
public:
    static constexpr int Chests = 3;
    static constexpr int Runes = 3;
    // Seconds between two free chests.
    static constexpr float AdChestPeriod = 300;
    static constexpr float SavePeriod = 5;
    static constexpr int ChestPage = 0;
    static constexpr int RunePage = 3;
    static constexpr const char* SaveKey = "timeToSave";

private:
    struct Statics {
        Shop* instance { nullptr };
        bool afterAd { false };
        bool isFirstEnter { true };
        int goldChest { 0 };
        int hpChest { 0 };
        int runeChest { 0 };
        float battleTimeCounted { 0 };
    };
    static Statics statics;
    static const bool resetRegistered;

public:
    static inline Shop*& instance = statics.instance;
    // The next chest 0 is free (it was earned with a video).
    static inline bool& afterAd = statics.afterAd;
    // The first shop start of this process has not happened yet.
    static inline bool& isFirstEnter = statics.isFirstEnter;
    // What the last chest gave, for the chest panel.
    static inline int& goldChest = statics.goldChest;
    static inline int& hpChest = statics.hpChest;
    static inline int& runeChest = statics.runeChest;
    // TimeManager.timeInBattle when the shop last left the hub: a battle's time counts once,
    // however often the hub starts after it.
    static inline float& battleTimeCounted = statics.battleTimeCounted;

    std::array<int, Chests> priceGem { 100, 300, 600 };
    std::array<int, Runes> priceGemRunes { 30, 50, 100 };
    // Seconds until the free chest is offered again; 0 or less: it is offered now.
    float timeAdChest { 0 };
    // The wall-clock end of the countdown, and what is left of it (refreshed each frame).
    std::chrono::system_clock::time_point dateEnd {};
    std::chrono::system_clock::duration ts {};

    // Widgets set in the scene; any may be absent.
    GameObject* Panel { nullptr };
    GameObject* PanelAbout { nullptr };
    // Tab pages and their highlights: page 0 the chests, page 3 the runes.
    std::vector<GameObject*> TypeCurrency;
    std::vector<GameObject*> SelectCurr;
    std::vector<GameObject*> AboutChest;
    std::array<Button*, Chests> btnChest {};
    std::array<Button*, Runes> btnRunes {};
    Button* btnAdChest { nullptr };
    Text* textTimerAd { nullptr };
    Text* vaultGem { nullptr };
    Text* vaultGold { nullptr };
    // Shown only to a signed-in player.
    std::vector<GameObject*> goList;

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void OpenPanel();
    void SetCurr(int id);
    void OpenAboutChest(int id);
    void GetShopInfo();
    void OnBuyChest(int id);
    void OnBuyRune(int id);
    // The free chest of a rewarded video.
    void AdChest();
    void SaveTimeAd();

    // The countdown text of a span: minutes and seconds, two digits each.
    static std::string CountdownText(std::chrono::system_clock::duration span);
    // The chest panel label of an item: its name in the colour of its rarity.
    static std::string ItemLabel(const std::string& rarity, const std::string& name);
    static const char* RuneName(int id);

private:
    static void ShowOnly(const std::vector<GameObject*>& list, int id);
    static bool Shown(const std::vector<GameObject*>& list, int id);
    // One item of a chest, of one of two rarities with even odds.
    static void ChestItem(const char* rarityA, const char* rarityB, std::string& label, Sprite& picture);
};
