// The web store: goods lists built a few tiles per frame, their texts, and the pay window.
#include "OnlineTestSupport.h"

#include "EngineTest.h"

#include "core/Currency.h"
#include "core/GameGPS.h"
#include "online/HttpDataManager.h"
#include "online/PlayerDataModel.h"
#include "online/UIShopPay.h"
#include "online/UIStoreShop.h"
#include "online/UIStoreShopItem.h"
#include "online/WebPage.h"

#include "platform/GameObject.h"
#include "platform/Prefabs.h"
#include "platform/Settings.h"
#include "platform/Transform.h"
#include "platform/UI.h"

namespace {

// These helpers are static and need no scene, so a plain TEST without the fixture will do.
TEST(UIStoreShopItemText, AmountsPricesAndPictures)
{
    struct Amount {
        const char* coin;
        const char* shown;
    };
    // Amounts arrive as text. A number is rounded to a whole one before grouping, so "999.6"
    // becomes 1000 and then gains its comma. Text that is no number is shown as it came, and an
    // empty amount stays empty.
    for (const auto& a : { Amount { "12000", "12,000" }, Amount { "60", "60" }, Amount { "1000", "1,000" },
             Amount { "400000", "400,000" }, Amount { "1234567", "1,234,567" }, Amount { "999.6", "1,000" },
             Amount { "lots", "lots" }, Amount { "", "" } })
        EXPECT_EQ(UIStoreShopItem::AmountText(a.coin), a.shown) << a.coin;
    struct Price {
        int cents;
        const char* shown;
    };
    // Prices are whole cents: 2499 is 24 dollars and 99 cents, and the cents keep two digits even
    // for 0. Unlike amounts, dollars get no thousands comma, as 100000 shows.
    for (const auto& p : { Price { 199, "$1.99" }, Price { 99, "$0.99" }, Price { 2499, "$24.99" },
             Price { 0, "$0.00" }, Price { 100000, "$1000.00" } })
        EXPECT_EQ(UIStoreShopItem::PriceText(p.cents), p.shown) << p.cents;
    EXPECT_EQ(UIStoreShopItem::PictureName("coin_small.png"), "shopIcon/coin_small");
    // Every trailing ".png" goes, not just one, because a name may carry it twice. A name without
    // it only gains the folder.
    EXPECT_EQ(UIStoreShopItem::PictureName("icon_gem.png.png"), "shopIcon/icon_gem");
    EXPECT_EQ(UIStoreShopItem::PictureName("plain"), "shopIcon/plain");
}

// Makes goods whose values follow from the id, so a tile can be traced back to its entry: id 1
// gives the amount "1000" and 199 cents, id 7 gives "7000" and 799. Any type other than "coin"
// gets the gem picture.
shopdetail Goods(int id, const std::string& type)
{
    return shopdetail { id, std::to_string(id * 1000),
        type == "coin" ? "coin_small.png" : "icon_gem_small.png", id * 100 + 99, type };
}

// Sets up a pay window and a tile prefab; each test then fills the static shopList and makes its
// own lists. Switching a list on is what starts its building, so goods must be in place before
// that.
class UIStoreShopTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        server = std::make_unique<OnlineTest::FakeServer>();
        alert = std::make_unique<OnlineTest::AlertLine>();
        GameObject::Create("HttpDataManager")->AddComponent<HttpDataManager>();
        // The list knows its tile only by this name, which MakeList must repeat exactly. The
        // builder runs once for each tile made.
        Prefabs::Register("Test/ShopTile", [](GameObject& root) {
            root.AddComponent<RectTransform>();
            auto* item = root.AddComponent<UIStoreShopItem>();
            item->txtTitle = GameObject::Create("Title", &root)->AddComponent<Text>();
            item->txtPrice = GameObject::Create("Price", &root)->AddComponent<Text>();
            item->imgId = GameObject::Create("Picture", &root)->AddComponent<Image>();
            item->btnBuy = GameObject::Create("Buy", &root)->AddComponent<Button>();
        });

        GameObject* payObject = GameObject::Create("PayWindow");
        pay = payObject->AddComponent<UIShopPay>();
        pay->panel = GameObject::Create("Panel", payObject);
        pay->goGlod = GameObject::Create("Gold", pay->panel);
        pay->goDiamond = GameObject::Create("Diamond", pay->panel);
        pay->txtPrice = GameObject::Create("Price", pay->panel)->AddComponent<Text>();
        pay->txtCoin = GameObject::Create("Coin", pay->panel)->AddComponent<Text>();
        // Hidden to begin with, so a test that finds the panel active knows that a purchase opened
        // it.
        pay->panel->SetActive(false);
    }
    void TearDown() override
    {
        server.reset();
        Platform::SetHttp(nullptr);
        EngineTest::TearDown();
    }
    // Returns a list that is still switched off. The caller shows it when the goods are ready.
    UIStoreShop* MakeList(ShopItemType type)
    {
        GameObject* list = GameObject::Create("List");
        // Must come before AddComponent. On an active object the list could start building before
        // its kind, parent and prefab are set.
        list->SetActive(false);
        auto* shop = list->AddComponent<UIStoreShop>();
        shop->shopItemType = type;
        shop->contentParent = GameObject::Create("Content", list);
        shop->shopItemPrefab.name = "Test/ShopTile";
        return shop;
    }

    std::unique_ptr<OnlineTest::FakeServer> server;
    std::unique_ptr<OnlineTest::AlertLine> alert;
    UIShopPay* pay { nullptr };
};

TEST_F(UIStoreShopTest, SevenGoodsTakeThreeFramesInListOrder)
{
    // The goods list is static and outlives a test, so each test that uses it starts by replacing
    // the contents.
    PlayerDataModel::shopList.clear();
    for (int id = 1; id <= 7; ++id)
        PlayerDataModel::shopList.push_back(Goods(id, "coin"));
    // The ids now run 1, 2, 50, 3, 4, 5, 6, 7. The gem entry sits inside the first batch, so it
    // would show up at once if the filter let it through or if it used up a place.
    PlayerDataModel::shopList.insert(PlayerDataModel::shopList.begin() + 2, Goods(50, "gem"));
    UIStoreShop* shop = MakeList(ShopItemType::coin);
    shop->gameObject()->SetActive(true);
    // True after the first batch already: it says that building has begun with goods, not that the
    // list is complete.
    EXPECT_TRUE(shop->isInitialized);
    std::vector<size_t> counts { shop->contentParent->children().size() };
    for (int frame = 0; frame < 3; ++frame) {
        Tick();
        counts.push_back(shop->contentParent->children().size());
    }
    // Three tiles appear at once on showing, three more in the next frame and the last one in the
    // frame after. The fourth number proves that building then stops.
    EXPECT_EQ(counts, (std::vector<size_t> { 3, 6, 7, 7 }));
    const auto& tiles = shop->contentParent->children();
    for (size_t k = 0; k < tiles.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(tiles[k]->name, "ShopItem_" + std::to_string(k));
        // Tiles stand 150 apart from a start of 5: the first at 5, the second at 155, the seventh
        // at 905.
        EXPECT_FLOAT_EQ(tiles[k]->transform().localPosition().x, static_cast<float>(k) * 150 + 5);
        auto* item = tiles[k]->GetComponent<UIStoreShopItem>();
        EXPECT_EQ(item->goodsid, static_cast<int>(k) + 1) << "the gem goods are left out, the order is kept";
    }
    auto* first = tiles[0]->GetComponent<UIStoreShopItem>();
    EXPECT_EQ(first->txtTitle->text, "1,000");
    EXPECT_EQ(first->txtPrice->text, "$1.99");
    EXPECT_EQ(first->imgId->sprite.name, "shopIcon/coin_small");

    // Built once: showing the list again adds nothing.
    shop->gameObject()->SetActive(false);
    shop->gameObject()->SetActive(true);
    Tick(3);
    EXPECT_EQ(shop->contentParent->children().size(), 7u);
}

// Hiding the list pauses the building without losing its place.
TEST_F(UIStoreShopTest, AListHiddenWhileBuildingFinishesWhenShownAgain)
{
    PlayerDataModel::shopList.clear();
    for (int id = 1; id <= 5; ++id)
        PlayerDataModel::shopList.push_back(Goods(id, "gem"));
    UIStoreShop* shop = MakeList(ShopItemType::gem);
    shop->gameObject()->SetActive(true);
    // Only the first batch of three has been made at this point. The three frames that follow must
    // add nothing while the list is hidden.
    shop->gameObject()->SetActive(false);
    Tick(3);
    EXPECT_EQ(shop->contentParent->children().size(), 3u);
    shop->gameObject()->SetActive(true);
    Tick(3);
    // An ASSERT, because the next line reads index 4 and would run past the end of a shorter list.
    // Five tiles also show that the first three were not made again.
    ASSERT_EQ(shop->contentParent->children().size(), 5u);
    EXPECT_EQ(shop->contentParent->children()[4]->name, "ShopItem_4");
}

// A list that finds no goods of its kind stays uninitialized, and that lets a later showing try
// again once goods have arrived.
TEST_F(UIStoreShopTest, AKindWithoutGoodsRetriesWhenShownAgain)
{
    PlayerDataModel::shopList = { Goods(1, "coin") };
    UIStoreShop* shop = MakeList(ShopItemType::gem);
    shop->gameObject()->SetActive(true);
    Tick();
    EXPECT_FALSE(shop->isInitialized);
    EXPECT_TRUE(shop->contentParent->children().empty());

    PlayerDataModel::shopList.push_back(Goods(11, "gem"));
    // Switched off first, because the retry needs a real change from hidden to shown.
    shop->gameObject()->SetActive(false);
    shop->gameObject()->SetActive(true);
    Tick();
    EXPECT_TRUE(shop->isInitialized);
    ASSERT_EQ(shop->contentParent->children().size(), 1u);
}

// Both kinds share one pay window, so the second purchase must replace everything the first one
// put there.
TEST_F(UIStoreShopTest, BuyingOpensThePayWindowForTheTile)
{
    PlayerDataModel::shopList = { shopdetail { 1, "12000", "coin_small.png", 199, "coin" },
        shopdetail { 11, "60", "icon_gem_small.png", 99, "gem" } };
    UIStoreShop* coins = MakeList(ShopItemType::coin);
    UIStoreShop* gems = MakeList(ShopItemType::gem);
    coins->gameObject()->SetActive(true);
    gems->gameObject()->SetActive(true);
    // Each list has a single tile, so index 0 below is the goods given above for that kind.
    Tick();
    auto* coinTile = coins->contentParent->children()[0]->GetComponent<UIStoreShopItem>();
    auto* gemTile = gems->contentParent->children()[0]->GetComponent<UIStoreShopItem>();

    EXPECT_TRUE(coinTile->btnBuy->Click());
    EXPECT_TRUE(pay->panel->activeSelf());
    EXPECT_EQ(UIShopPay::shopDetail.goodsid, 1);
    EXPECT_EQ(pay->txtPrice->text, "$1.99");
    EXPECT_EQ(pay->txtCoin->text, "12,000");
    EXPECT_TRUE(pay->goGlod->activeSelf());
    EXPECT_FALSE(pay->goDiamond->activeSelf());

    EXPECT_TRUE(gemTile->btnBuy->Click());
    // The window is still open from the coin purchase. The chosen goods are static, so the latest
    // press decides what will be paid for.
    EXPECT_EQ(UIShopPay::shopDetail.goodsid, 11);
    EXPECT_FALSE(pay->goGlod->activeSelf());
    EXPECT_TRUE(pay->goDiamond->activeSelf());

    // A tile that is hidden lets go of its button.
    coinTile->gameObject()->SetActive(false);
    // A listener left behind could be joined by another at the next showing, and one press would
    // then act twice.
    EXPECT_EQ(coinTile->btnBuy->onClick.ListenerCount(), 0u);
}

TEST_F(UIStoreShopTest, ThePaymentPageGetsEncodedValues)
{
    auto browser = std::make_shared<RecordingBrowser>();
    Platform::SetBrowser(browser);
    auto& model = PlayerDataModel::GetInstance();
    model.userID = "7";
    // Holds characters that have a meaning in an address. Unencoded, the "&goodsid=99" inside the
    // token would read as a parameter of its own, next to the real goodsid of 3.
    model.userToken = "a+b/c&goodsid=99";
    UIShopPay::OpenPayWindow(shopdetail { 3, "140000", "coin_large.png", 1999, "coin" });
    pay->JumpToPayOnClick("card");
    ASSERT_EQ(browser->opened.size(), 1u);
    // The slash, plus, ampersand and equals sign of the token become %2F, %2B, %26 and %3D. The
    // payment id is the argument of JumpToPayOnClick.
    EXPECT_EQ(browser->opened[0],
        "https://accounts.runedeep.test/api/"
        "payment?userid=7&token=a%2Bb%2Fc%26goodsid%3D99&goodsid=3&paymentid=card");
    EXPECT_EQ(alert->text->text, UIShopPay::PaymentNotice);

    // Without a browser the player is told so; the address, which carries the token, is
    // never shown.
    browser->starts = false;
    pay->JumpToPayOnClick("card");
    EXPECT_EQ(alert->text->text, WebPage::NoBrowser);
    // Plays a browser that started and failed afterwards. WebPageWatch notices that in a later
    // frame, hence the Tick.
    browser->failLater.push_back(browser->opened.back());
    GameObject::Create("WebPageWatch")->AddComponent<WebPageWatch>();
    Tick();
    EXPECT_EQ(alert->text->text, WebPage::NoBrowser)
        << "a browser that gave up later does not show it either";
    // The browser works again, so the refusal below can only come from the server address.
    browser->starts = true;

    // A token never goes to a server address in the clear.
    Settings::Current().serverUrl = "http://accounts.runedeep.test";
    pay->JumpToPayOnClick("card");
    // Still two: the first page and the attempt that did not start, which the recording browser
    // also notes. The plain http address adds no third.
    EXPECT_EQ(browser->opened.size(), 2u);
}

// Closing the window asks the server for paid credits and books them into the balance and the
// stored profile data.
TEST_F(UIStoreShopTest, ClosingCollectsCreditsIntoTheBalances)
{
    auto& model = PlayerDataModel::GetInstance();
    model.userID = "7";
    model.userToken = "tk";
    server->Answer("/api/getcoin", R"({"code":200,"msg":"ok","coin":12000,"gem":0,"uptime":1})");
    server->Answer("/api/putconfig", R"({"code":200,"msg":"ok"})");
    UIShopPay::OpenPayWindow(shopdetail { 1, "12000", "coin_small.png", 199, "coin" });
    pay->ButtonClose();
    // The window closes at once, without waiting for the server. The credits arrive during the
    // frames after it.
    EXPECT_FALSE(pay->panel->activeSelf());
    Tick(5);
    EXPECT_EQ(server->Count("/api/getcoin"), 1u);
    EXPECT_EQ(Currency::gold, 12000.0f);
    // The stored amount is a whole number as text, with neither decimals nor the comma used on the
    // tiles.
    EXPECT_EQ(GameGPS::GetString("gold"), "12000");
}

}
