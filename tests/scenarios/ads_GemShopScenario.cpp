// The gem shop on the headless engine: gems credited by the account server, every chest and
// every rune bought through the shop's buttons, and a restart that finds the balances, the bag
// and the item registry as the purchases left them; the free chest's countdown across a
// restart with the game closed.
#include "EngineTest.h"
#include "core/GameState.h"

#include "ads/AdsManager.h"
#include "ads/Shop.h"
#include "content/InstallContent.h"
#include "core/Currency.h"
#include "core/GameGPS.h"
#include "core/Tutorial.h"
#include "flow/GameManager.h"
#include "items/Inventory.h"
#include "items/InventoryIcon.h"
#include "items/InventoryShop.h"
#include "items/StoreData.h"
#include "online/HttpDataManager.h"
#include "online/PlayerDataModel.h"

#include "platform/AdsService.h"
#include "platform/GameObject.h"
#include "platform/HttpClient.h"
#include "platform/Log.h"
#include "platform/SceneManager.h"
#include "platform/Settings.h"
#include "platform/Time.h"
#include "platform/UI.h"

#include <chrono>
#include <cmath>
#include <map>
#include <memory>

namespace {

constexpr float Frame = 1.f / 60.f;
const char* const UserId = "7";
const char* const ServerUrl = "https://accounts.runedeep.example";

// The account server as the game sees it: one account with credits waiting, applied once.
struct AccountServer {
    int pendingCoin { 0 };
    int pendingGem { 0 };
    int uploads { 0 };
    int creditRequests { 0 };
    std::string token { "token-1" };

    static std::string Field(const HttpRequest& r, const std::string& name)
    {
        for (const auto& [k, v] : r.form)
            if (k == name)
                return v;
        return {};
    }

    MemoryHttpClient::Answer Answer(const HttpRequest& r)
    {
        const std::string path = r.url.substr(r.url.find("/api/"));
        if (path == "/api/login")
            return { 200, R"({"code":200,"msg":"login success","userid":7,"token":")" + token
                    + R"(","email":"hero@runedeep.example","config":""})", "" };
        if (Field(r, "userid") != UserId || Field(r, "token") != token)
            return { 200, R"({"code":401,"msg":"not signed in"})", "" };
        if (path == "/api/getcoin") {
            ++creditRequests;
            const std::string body = R"({"code":200,"msg":"ok","coin":)" + std::to_string(pendingCoin) + R"(,"gem":)"
                + std::to_string(pendingGem) + R"(,"uptime":1})";
            pendingCoin = pendingGem = 0;
            return { 200, body, "" };
        }
        if (path == "/api/putconfig") {
            ++uploads;
            return { 200, R"({"code":200,"msg":"ok"})", "" };
        }
        return { 404, R"({"code":404,"msg":"no such route"})", "" };
    }
};

class GemShopScenario : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        savedSettings = Settings::Current();
        Settings::Current().serverUrl = ServerUrl;
        ads = std::make_shared<MemoryAdsService>();
        Platform::SetAds(ads);
        Platform::SetHttp(std::make_shared<MemoryHttpClient>([this](const HttpRequest& r) { return server.Answer(r); }));
        Time::SetWallClock([this] {
            return start + closed
                + std::chrono::milliseconds(std::llround((played + Time::realtimeSinceStartup()) * 1000.0));
        });
        InstallContent();
    }
    void TearDown() override
    {
        EngineTest::TearDown();
        Time::SetWallClock({});
        Platform::SetAds(nullptr);
        Platform::SetHttp(nullptr);
        Settings::Current() = savedSettings;
    }

    void BootToHub()
    {
        SceneManager::LoadSceneImmediate("Boot");
        TickUntil([] { return SceneManager::ActiveSceneName() == "Hub" && Shop::instance; }, 15, Frame);
        // The hub tour is over for this player: saving is on.
        Tutorial::isOverTut = true;
        GameGPS::SetBool("isOverTut", true);
        EnsureClient();
    }
    // The account server client is the online content's; a hub without it still talks.
    static void EnsureClient()
    {
        if (!HttpDataManager::instance)
            GameObject::Create("HttpDataManager")->AddComponent<HttpDataManager>();
    }
    // Quitting and starting the game again some seconds later.
    void RestartAfter(std::chrono::seconds away)
    {
        played += Time::realtimeSinceStartup();
        closed += away;
        Restart();
        // The settings are read again at a start; this device's point at the test's server.
        Settings::Current().serverUrl = ServerUrl;
    }

    static Button* ButtonAt(const std::string& path)
    {
        GameObject* o = GameObject::Find("Canvas") ? GameObject::Find("Canvas")->FindChild(path) : nullptr;
        EXPECT_NE(o, nullptr) << path;
        return o ? o->GetComponent<Button>() : nullptr;
    }
    void OpenShop()
    {
        ASSERT_TRUE(ButtonAt("HubMenu/BtnShop")->Click());
        Tick(2, Frame);
    }

    static std::map<std::string, int> Bag()
    {
        std::map<std::string, int> units;
        for (InventoryIcon* icon : Inventory::pIcon)
            if (icon)
                units[icon->item] += icon->counter;
        return units;
    }

    Settings savedSettings;
    std::shared_ptr<MemoryAdsService> ads;
    AccountServer server;
    std::chrono::system_clock::time_point start { std::chrono::sys_days { std::chrono::year { 2026 } / 7 / 14 } };
    std::chrono::system_clock::duration closed {};
    double played { 0 };
};

TEST_F(GemShopScenario, CreditedGemsBuyEveryChestAndRuneAndThePurchasesSurviveARestart)
{
    BootToHub();
    PlayerDataModel::GetInstance().SetUserData(UserId, server.token, "hero@runedeep.example", "correct horse");
    const int prices = 100 + 300 + 600 + 30 + 50 + 100;
    server.pendingGem = prices;
    server.pendingCoin = 250;

    // Opening the shop collects the credits.
    OpenShop();
    Shop& shop = *Shop::instance;
    ASSERT_TRUE(TickUntil([] { return Currency::gems == prices; }, 5, Frame));
    EXPECT_EQ(Currency::gold, 250);
    EXPECT_EQ(shop.vaultGem->text, std::to_string(prices));

    const auto bagBefore = Bag();
    int gems = prices;
    float gold = 250;
    int runeUpgrades = 0;
    int potions = Inventory::CountItem("HealthPotion");
    for (int chest = 0; chest < Shop::Chests; ++chest) {
        SCOPED_TRACE(chest);
        OpenShop();
        ASSERT_TRUE(shop.btnChest[static_cast<size_t>(chest)]->Click()) << "the chest's button is not clickable";
        gems -= shop.priceGem[static_cast<size_t>(chest)];
        gold += static_cast<float>(Shop::goldChest);
        runeUpgrades += Shop::runeChest;
        potions += Shop::hpChest;
        EXPECT_EQ(Currency::gems, gems);
        EXPECT_EQ(Currency::gold, gold);
        EXPECT_EQ(Currency::runeUpgrade, runeUpgrades);
        EXPECT_EQ(Inventory::CountItem("HealthPotion"), potions);
        EXPECT_FALSE(shop.Panel->activeSelf());
        Tick(2, Frame);
    }
    for (int rune = 0; rune < Shop::Runes; ++rune) {
        SCOPED_TRACE(rune);
        OpenShop();
        ASSERT_TRUE(ButtonAt("Shop/PanelShop/Tab3")->Click());
        Tick(1, Frame);
        ASSERT_TRUE(shop.btnRunes[static_cast<size_t>(rune)]->Click()) << "the rune's button is not clickable";
        gems -= shop.priceGemRunes[static_cast<size_t>(rune)];
        EXPECT_EQ(Currency::gems, gems);
        EXPECT_EQ(Currency::Rune[static_cast<size_t>(rune)], 1);
    }
    EXPECT_EQ(Currency::gems, 0);
    // Nothing is left to buy with.
    OpenShop();
    for (Button* b : shop.btnChest)
        EXPECT_FALSE(b->interactable);

    // Each chest put its items into the bag: one, one and two.
    const auto bagAfter = Bag();
    int items = 0;
    std::vector<std::string> variants;
    for (const auto& [key, count] : bagAfter) {
        const int added = count - (bagBefore.count(key) ? bagBefore.at(key) : 0);
        if (key != "HealthPotion" && added > 0) {
            items += added;
            variants.push_back(key);
        }
    }
    EXPECT_EQ(items, 4);
    ASSERT_NE(InventoryShop::_internal, nullptr);
    for (const auto& v : variants)
        EXPECT_NE(InventoryShop::_internal->currentStore->Find(v), nullptr) << v << " is not in the registry";
    // Every chest sent the cloud copy.
    EXPECT_TRUE(TickUntil([&] { return server.uploads >= Shop::Chests; }, 10, Frame));

    RestartAfter(std::chrono::seconds(30));
    EXPECT_EQ(Currency::gems, 0);
    BootToHub();
    // The automatic sign-in reloads the hub; the credits were taken once.
    TickUntil([] { return Log::Contains("---> auto login success!"); }, 10, Frame);
    TickUntil([] { return SceneManager::ActiveSceneName() == "Hub" && Shop::instance; }, 5, Frame);
    Tick(2, Frame);
    EXPECT_EQ(Currency::gems, 0);
    EXPECT_EQ(Currency::gold, gold);
    EXPECT_EQ(Currency::runeUpgrade, runeUpgrades);
    for (int rune = 0; rune < Shop::Runes; ++rune)
        EXPECT_EQ(Currency::Rune[static_cast<size_t>(rune)], 1) << rune;
    EXPECT_EQ(Bag(), bagAfter);
    ASSERT_NE(InventoryShop::_internal, nullptr);
    for (const auto& v : variants) {
        const StoreItem* item = InventoryShop::_internal->currentStore->Find(v);
        ASSERT_NE(item, nullptr) << v << " is not in the registry after the restart";
        EXPECT_EQ(item->lvl, GameState::lvlMax + 1);
    }
}

TEST_F(GemShopScenario, TheFreeChestCountdownRunsOnWhileTheGameIsClosed)
{
    BootToHub();
    // A rewarded video from the free-chest button.
    OpenShop();
    Shop& shop = *Shop::instance;
    ASSERT_TRUE(shop.btnAdChest->Click());
    ASSERT_TRUE(ads->Showing());
    ads->Complete();
    EXPECT_EQ(Currency::gems, 0) << "the free chest costs nothing";
    EXPECT_GT(Currency::gold, 0);
    EXPECT_EQ(GameGPS::GetInt("AdsViewCount"), 1);

    // 100 s of play, then the game is closed for 150 s with 200 s left on the countdown.
    Tick(100 * 60, Frame);
    EXPECT_NEAR(Shop::instance->timeAdChest, 200, 0.5f);
    RestartAfter(std::chrono::seconds(150));
    BootToHub();
    Tick(2, Frame);
    ASSERT_NE(Shop::instance, nullptr);
    // Up to one store period and one profile save of the closing run may be missed.
    EXPECT_GT(Shop::instance->timeAdChest, 50 - GameManager::SavePeriod - 1);
    EXPECT_LT(Shop::instance->timeAdChest, 50 + Shop::SavePeriod + 1);
    EXPECT_FALSE(Shop::instance->btnAdChest->interactable);
    EXPECT_EQ(GameGPS::GetInt("AdsViewCount"), 1);
}

}
