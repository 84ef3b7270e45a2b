// The online panels of the hub as a player meets them: taps on the real widgets.
#include "OnlineTestSupport.h"

#include "EngineTest.h"

#include "content/InstallContent.h"
#include "content/UIBuild.h"
#include "content/online/OnlineContent.h"
#include "core/Tutorial.h"
#include "online/HttpDataManager.h"
#include "online/PlayerDataModel.h"
#include "online/SettingsScript.h"
#include "online/UIWindowAccount.h"

#include "platform/GameObject.h"
#include "platform/SceneManager.h"
#include "platform/UI.h"

namespace {

class OnlineContentTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        server = std::make_unique<OnlineTest::FakeServer>();
        // Shared with the platform, so the test can read the addresses the panels open while no
        // real browser starts.
        browser = std::make_shared<RecordingBrowser>();
        Platform::SetBrowser(browser);
        // The hub's first-visit tour would sit over everything.
        Tutorial::isOverTut = true;
        // The fakes and the tour flag are set before the scene loads, so its objects meet them
        // from their first frame. The two frames after loading let those objects start before a
        // test looks at them.
        InstallContent();
        SceneManager::LoadSceneImmediate("Hub");
        Tick(2);
    }
    void TearDown() override
    {
        server.reset();
        Platform::SetHttp(nullptr);
        EngineTest::TearDown();
    }
    // Looks the canvas up on each call, so paths still resolve after a scene has been loaded
    // again. It also finds hidden objects, which is why the tests check activeSelf separately.
    GameObject* Find(const std::string& path) { return UIBuild::SceneCanvas()->FindChild(path); }
    // Taps through the event system as a player would, so a widget that is hidden or covered fails
    // the test. The assertion on a missing widget leaves only this helper; the calling test goes
    // on.
    void Tap(const std::string& path)
    {
        GameObject* widget = Find(path);
        ASSERT_NE(widget, nullptr) << path;
        // Found before the tap, because the tap itself may open or close a panel and the message
        // should name what was in the way.
        GameObject* top = EventSystem::Raycast(EventSystem::ScreenCenter(widget));
        EXPECT_TRUE(EventSystem::Tap(widget))
            << path << " is covered by " << (top ? top->name : "nothing") << " or hidden";
        Tick();
    }

    std::unique_ptr<OnlineTest::FakeServer> server;
    std::shared_ptr<RecordingBrowser> browser;
};

TEST_F(OnlineContentTest, SettingsLeadToTheAccountWindowAndItSignsIn)
{
    EXPECT_NE(HttpDataManager::instance, nullptr);
    ASSERT_NE(Find("SettingsWindow/PanelSettings"), nullptr);
    // The panel is built with the scene but stays hidden until the button opens it.
    EXPECT_FALSE(Find("SettingsWindow/PanelSettings")->activeSelf());
    Tap("BtnSettings");
    EXPECT_TRUE(SettingsScript::isOpen);
    EXPECT_EQ(Find("SettingsWindow/PanelSettings/TxtUserEmail")->GetComponent<Text>()->text, "No User");
    Tap("SettingsWindow/PanelSettings/BtnLogIn");
    // Going to the account window closes the settings, so the two never lie over each other here.
    EXPECT_FALSE(SettingsScript::isOpen);
    ASSERT_TRUE(Find("AccountWindow/PanelAccount")->activeSelf());

    const std::string frame = "AccountWindow/PanelAccount/Frame/";
    Find(frame + "InputEmail")->GetComponent<InputField>()->Type("hero@runedeep.example");
    Find(frame + "InputPasswd")->GetComponent<InputField>()->Type("pw");
    Tap(frame + "BtnTerms");
    EXPECT_EQ(browser->opened.back(), "https://accounts.runedeep.test/terms_of_use.html");
    Tap(frame + "LoginGroup/BtnConfitm");
    // Both fields are filled, so the missing consent is what holds the request back; the same tap
    // goes through once the toggle is set.
    EXPECT_EQ(server->Count("/api/login"), 0u) << "no consent yet";
    Tap(frame + "ToggleAgree");
    Tap(frame + "LoginGroup/BtnConfitm");
    Tick();
    EXPECT_EQ(server->Count("/api/login"), 1u);

    // The sign-up variant has its own buttons.
    Tap(frame + "LoginGroup/BtnCreat");
    // The two button groups replace each other inside one frame; fields and toggle keep their
    // paths.
    EXPECT_TRUE(Find(frame + "SignGroup")->activeSelf());
    EXPECT_FALSE(Find(frame + "LoginGroup")->activeSelf());
}

// A new player pressing Play meets the account window: it says why, and Play now makes an
// account of this device and goes on to the stages, with no form filled in.
TEST_F(OnlineContentTest, PlayNowLeadsFromPlayToTheStages)
{
    // Put in place before Play now makes an account, so the test leaves the machine's own
    // credentials alone.
    Platform::SetCredentials(std::make_shared<MemoryCredentialStore>());
    // The address "x" in this reply never shows up: a device account is named by its ID, so user 5
    // becomes "Device account #5" further down.
    server->Answer(
        "/api/register", R"({"code":200,"msg":"register success","userid":5,"email":"x","token":"tk"})");
    server->Answer("/api/listcoin", R"({"code":200,"msg":"ok","data":[]})");
    Tap("HubMenu/BtnPlay");
    ASSERT_TRUE(Find("AccountWindow/PanelAccount")->activeSelf());
    EXPECT_EQ(Find("AccountWindow/PanelAccount/Frame/Note")->GetComponent<Text>()->text,
        "An account keeps a cloud copy of your progress, so that nothing is lost.");
    Tap("AccountWindow/PanelAccount/Frame/BtnPlayNow");
    Tick(3);
    EXPECT_FALSE(Find("AccountWindow/PanelAccount")->activeSelf());
    // The account window remembers what the player wanted: after signing in, the stages open
    // without a second tap on Play.
    EXPECT_TRUE(Find("Progression/Stages/Panel")->activeSelf()) << "the stage panel the player asked for";
    EXPECT_TRUE(PlayerDataModel::GetInstance().IsDeviceAccount());

    // The settings panel names the account and offers an address of the player's own.
    Tap("Progression/Stages/Panel/Close");
    Tap("BtnSettings");
    EXPECT_EQ(
        Find("SettingsWindow/PanelSettings/TxtUserEmail")->GetComponent<Text>()->text, "Device account #5");
    Tap("SettingsWindow/PanelSettings/BtnAddEmail");
    ASSERT_TRUE(Find("SettingsWindow/AddEmailWindow/PanelAddEmail")->activeSelf());
    // The user ID stays 5 while address and token change, so the same account is carried over to
    // an address instead of a new one being made.
    server->Answer("/api/changeaccount",
        R"({"code":200,"msg":"account changed","userid":5,"email":"hero@runedeep.example","token":"tk2"})");
    const std::string window = "SettingsWindow/AddEmailWindow/PanelAddEmail/";
    Find(window + "NewEmail")->GetComponent<InputField>()->Type("hero@runedeep.example");
    Find(window + "NewPasswd")->GetComponent<InputField>()->Type("my own password");
    Tap(window + "BtnSave");
    Tick(3);
    EXPECT_FALSE(Find("SettingsWindow/AddEmailWindow/PanelAddEmail")->activeSelf());
    EXPECT_EQ(Find("SettingsWindow/PanelSettings/TxtUserEmail")->GetComponent<Text>()->text,
        "Email: hero@runedeep.example");
    // The offer is meant for device accounts, so it goes away once the account has an address of
    // its own.
    EXPECT_FALSE(Find("SettingsWindow/PanelSettings/BtnAddEmail")->activeSelf());
}

TEST_F(OnlineContentTest, TheStoreListsGoodsAndPays)
{
    // The type decides the list, so these three goods give two coin entries and one gem entry.
    // Prices are in cents: 99 is shown as $0.99. Amounts arrive as text and are shown with a
    // thousands separator, "65000" as "65,000".
    PlayerDataModel::shopList = { shopdetail { 1, "12000", "coin_small.png", 199, "coin" },
        shopdetail { 2, "65000", "coin_medium.png", 999, "coin" },
        shopdetail { 11, "60", "icon_gem_small.png", 99, "gem" } };
    auto& model = PlayerDataModel::GetInstance();
    // The ID and token set here are the ones expected again in the payment address.
    model.userID = "7";
    model.userToken = "tk";
    Tap("BtnWebStore");
    Tick(3);
    ASSERT_TRUE(Find("PanelWebStore")->activeSelf());
    EXPECT_EQ(Find("PanelWebStore/CoinList/Content")->children().size(), 2u);
    EXPECT_EQ(Find("PanelWebStore/GemList/Content")->children().size(), 1u);
    // Items are numbered from zero within their own list, so ShopItem_1 is the second coin entry,
    // goods 2.
    EXPECT_EQ(Find("PanelWebStore/CoinList/Content/ShopItem_1/Amount")->GetComponent<Text>()->text, "65,000");

    Tap("PanelWebStore/GemList/Content/ShopItem_0/Buy");
    ASSERT_TRUE(Find("PanelWebStore/PayWindow/PanelPay")->activeSelf());
    EXPECT_EQ(Find("PanelWebStore/PayWindow/PanelPay/TxtPrice")->GetComponent<Text>()->text, "$0.99");
    EXPECT_TRUE(Find("PanelWebStore/PayWindow/PanelPay/Diamond")->activeSelf());
    Tap("PanelWebStore/PayWindow/PanelPay/PayCard");
    ASSERT_FALSE(browser->opened.empty());
    // The goods ID is 11, that of the gem entry tapped, although its place in the list is 0: the
    // payment must use the server's ID and not the position.
    EXPECT_EQ(browser->opened.back(),
        "https://accounts.runedeep.test/api/payment?userid=7&token=tk&goodsid=11&paymentid=card");
    Tap("PanelWebStore/PayWindow/PanelPay/Close");
    EXPECT_FALSE(Find("PanelWebStore/PayWindow/PanelPay")->activeSelf());
    Tick();
    // Exactly one request: opening the store and choosing a payment must not have asked for the
    // credits already.
    EXPECT_EQ(server->Count("/api/getcoin"), 1u) << "closing collects the credits";
}

TEST_F(OnlineContentTest, GoodsFetchedBeforeTheHubLoadedAreAllShown)
{
    // The list is filled before the scene is loaded a second time, so the store has to build its
    // entries from goods already present and cannot wait for a new reply.
    PlayerDataModel::shopList.clear();
    for (int id = 1; id <= 5; ++id)
        PlayerDataModel::shopList.push_back(shopdetail { id, "1000", "coin_small.png", 199, "coin" });
    SceneManager::LoadSceneImmediate("Hub");
    Tick(5);
    Tap("BtnWebStore");
    Tick(3);
    EXPECT_EQ(Find("PanelWebStore/CoinList/Content")->children().size(), 5u);
}

}
