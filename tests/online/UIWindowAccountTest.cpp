// The account window: the address check, consent, the two variants and what success reloads.
#include "OnlineTestSupport.h"
#include "core/GameState.h"

#include "EngineTest.h"

#include "online/HttpDataManager.h"
#include "online/PlayerDataModel.h"
#include "online/UIWindowAccount.h"
#include "online/WebPage.h"

#include "platform/GameObject.h"
#include "platform/SceneManager.h"
#include "platform/Settings.h"
#include "platform/UI.h"

namespace {

// The accepted form is one @ with something before it, then a dot with at least one character on
// each side. Blanks, tabs and line breaks refuse the address even at its end, so nothing is
// trimmed first. The last case has the right shape but 304 characters, which shows that length
// counts too.
TEST(UIWindowAccountCheck, AddressForm)
{
    struct Case {
        std::string email;
        bool ok;
    };
    const Case cases[] = {
        { "player@example.com", true },
        { "a@b.c", true },
        { "first.last+tag@mail.example.co.uk", true },
        { "", false },
        { "a@b", false },
        { "a@.c", false },
        { "a@b.", false },
        { "@b.c", false },
        { "a b@c.d", false },
        { "a@b .c", false },
        { "a@b.c ", false },
        { "a\t@b.c", false },
        { "a@b.c\n", false },
        { "a@@b.c", false },
        { "a@b@c.d", false },
        { std::string(300, 'a') + "@b.c", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(UIWindowAccount::CheckUserData(c.email), c.ok) << "'" << c.email << "'";
}

// Builds the window from bare game objects, with a fake server and an alert line to read results
// from. A test fills the form, presses a button or calls its handler, ticks the frames the request
// needs, then looks at the alert text, the panel, the active scene and the requests the server
// saw.
class UIWindowAccountTest : public EngineTest {
protected:
    // The server and the alert line exist before a component can send or show something. Loading
    // is registered with an empty builder, so a reload can be seen by the active scene's name
    // alone.
    void SetUp() override
    {
        EngineTest::SetUp();
        server = std::make_unique<OnlineTest::FakeServer>();
        alert = std::make_unique<OnlineTest::AlertLine>();
        SceneManager::Register("Loading", [] {});
        GameObject::Create("HttpDataManager")->AddComponent<HttpDataManager>();

        GameObject* holder = GameObject::Create("AccountWindow");
        // The holder stays inactive while the fields are filled, because the window connects its
        // buttons when it becomes active and needs their pointers by then.
        holder->SetActive(false);
        window = holder->AddComponent<UIWindowAccount>();
        window->panel = GameObject::Create("Panel", holder);
        window->SignGroup = GameObject::Create("SignGroup", window->panel);
        window->LoginGroup = GameObject::Create("LoginGroup", window->panel);
        window->InputEmail = GameObject::Create("Email", window->panel)->AddComponent<InputField>();
        window->InputPasswd = GameObject::Create("Passwd", window->panel)->AddComponent<InputField>();
        window->ToggleAgree = GameObject::Create("Agree", window->panel)->AddComponent<Toggle>();
        window->BtnSignUp = GameObject::Create("BtnSignUp", window->SignGroup)->AddComponent<Button>();
        window->BtnLogin = GameObject::Create("BtnLogin", window->SignGroup)->AddComponent<Button>();
        window->BtnConfitm = GameObject::Create("BtnConfitm", window->LoginGroup)->AddComponent<Button>();
        window->BtnCreat = GameObject::Create("BtnCreat", window->LoginGroup)->AddComponent<Button>();
        window->BtnPlayNow = GameObject::Create("BtnPlayNow", window->panel)->AddComponent<Button>();
        window->textPageAddress = GameObject::Create("PageAddress", window->panel)->AddComponent<Text>();
        holder->SetActive(true);
        Tick();
        // Forgets whatever was requested during start-up, so the tests count from zero.
        server->seen.clear();
    }
    // The server goes and the HTTP pointer is cleared before the engine is torn down. The alert
    // line is a plain member and lives until the fixture itself is destroyed.
    void TearDown() override
    {
        server.reset();
        Platform::SetHttp(nullptr);
        EngineTest::TearDown();
    }
    // The password has a blank inside so that a test can tell whether it is sent exactly as typed.
    void Fill(const std::string& email, bool agree)
    {
        window->InputEmail->SetText(email);
        window->InputPasswd->SetText("pass word");
        window->ToggleAgree->SetIsOn(agree);
    }
    size_t AccountRequests() const { return server->Count("/api/login") + server->Count("/api/register"); }

    std::unique_ptr<OnlineTest::FakeServer> server;
    std::unique_ptr<OnlineTest::AlertLine> alert;
    UIWindowAccount* window { nullptr };
};

// Each button clicked here sits in the group that the step before made visible: BtnCreat in
// LoginGroup, then BtnLogin in SignGroup. Switching the object off must remove the listeners of
// the five buttons; if they stayed, switching it on again would make the count 2 and run a press
// twice.
TEST_F(UIWindowAccountTest, ButtonsAreConnectedOnlyWhileTheWindowIsActive)
{
    window->BtnLoginOnclick();
    EXPECT_FALSE(window->SignGroup->activeSelf());
    EXPECT_TRUE(window->LoginGroup->activeSelf());
    EXPECT_TRUE(window->BtnCreat->Click());
    EXPECT_TRUE(window->SignGroup->activeSelf());
    EXPECT_FALSE(window->LoginGroup->activeSelf());
    EXPECT_TRUE(window->BtnLogin->Click());
    EXPECT_TRUE(window->LoginGroup->activeSelf());

    window->gameObject()->SetActive(false);
    for (Button* b :
        { window->BtnSignUp, window->BtnLogin, window->BtnConfitm, window->BtnCreat, window->BtnPlayNow })
        EXPECT_EQ(b->onClick.ListenerCount(), 0u) << b->gameObject()->name;
    window->gameObject()->SetActive(true);
    EXPECT_EQ(window->BtnCreat->onClick.ListenerCount(), 1u) << "connected once, not twice";
}

// The address is checked with consent given, and consent with a good address, so each case has one
// reason to be refused. The texts are compared exactly: for a bad address the sign-up wording ends
// without a full stop, the sign-in wording with one.
TEST_F(UIWindowAccountTest, BadAddressOrNoConsentSendsNothing)
{
    struct Case {
        const char* name;
        std::string email;
        bool agree;
        bool signUp;
        const char* alertText;
    };
    const Case cases[] = {
        { "sign-up, bad address", "no-at-sign", true, true, "please enter a valid email address" },
        { "sign-in, bad address", "a@b", true, false, "please enter a valid email address." },
        { "sign-up, no consent", "a@b.co", false, true,
            "please agree to the Terms and conditions and Privacy Policy." },
        { "sign-in, no consent", "a@b.co", false, false,
            "please agree to the Terms and conditions and Privacy Policy." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fill(c.email, c.agree);
        if (c.signUp)
            window->SignUpByServiceOnclick();
        else
            window->LoginByServiceOnclick();
        Tick();
        EXPECT_EQ(alert->text->text, c.alertText);
        EXPECT_EQ(AccountRequests(), 0u);
    }
}

// A successful login is followed by one getcoin and one listcoin request, and the hub comes back
// through the Loading scene.
TEST_F(UIWindowAccountTest, SignInCollectsCreditsThenReloadsTheHub)
{
    server->Answer(
        "/api/login", R"({"code":200,"msg":"ok","userid":9,"token":"tk","email":"a@b.co","config":""})");
    server->Answer("/api/getcoin", R"({"code":200,"msg":"ok","coin":0,"gem":0,"uptime":1})");
    server->Answer("/api/listcoin", R"({"code":200,"msg":"ok","data":[]})");
    window->OpenPanel();
    // Set to false beforehand, so that the true at the end must come from the sign-in.
    GameState::isFirstEnter = false;
    Fill("a@b.co", true);
    EXPECT_TRUE(window->BtnConfitm->Click());
    TickUntil([] { return SceneManager::ActiveSceneName() == "Loading"; }, 3);
    EXPECT_EQ(OnlineTest::Field(*server->Last("/api/login"), "passwd"), "pass word")
        << "the password as typed";
    EXPECT_EQ(server->Count("/api/getcoin"), 1u);
    EXPECT_EQ(server->Count("/api/listcoin"), 1u) << "the desktop build has the web store";
    EXPECT_TRUE(GameState::isFirstEnter);
}

// The login itself succeeds here; the credit request after it is refused, and that is enough to
// stop the reload. The alert joins code and message with nothing between them.
TEST_F(UIWindowAccountTest, AFailedCreditRequestKeepsTheWindowOpen)
{
    server->Answer(
        "/api/login", R"({"code":200,"msg":"ok","userid":9,"token":"tk","email":"a@b.co","config":""})");
    server->Answer("/api/getcoin", R"({"code":401,"msg":"please sign in again"})", 401);
    window->OpenPanel();
    Fill("a@b.co", true);
    window->LoginByServiceOnclick();
    Tick(120);
    EXPECT_TRUE(window->panel->activeSelf());
    EXPECT_NE(SceneManager::ActiveSceneName(), "Loading");
    EXPECT_EQ(alert->text->text, "401please sign in again");
}

// The 409 shows the server's message without the code in front, and the same form can be sent
// again. The numeric userid 10 is kept as text. Sign-up skips getcoin, and the single listcoin
// request is the total of both attempts.
TEST_F(UIWindowAccountTest, SignUpReloadsAtOnceAndShowsErrors)
{
    server->Answer("/api/register", R"({"code":409,"msg":"this email address is already registered"})", 409);
    window->OpenPanel();
    Fill("a@b.co", true);
    window->SignUpByServiceOnclick();
    Tick(5);
    EXPECT_EQ(alert->text->text, "this email address is already registered");
    EXPECT_TRUE(window->panel->activeSelf());

    server->Answer("/api/register", R"({"code":200,"msg":"ok","userid":10,"email":"a@b.co","token":"tk"})");
    window->SignUpByServiceOnclick();
    TickUntil([] { return SceneManager::ActiveSceneName() == "Loading"; }, 1);
    EXPECT_EQ(PlayerDataModel::GetInstance().userID, "10");
    Tick();
    EXPECT_EQ(server->Count("/api/getcoin"), 0u);
    EXPECT_EQ(server->Count("/api/listcoin"), 1u);
}

TEST_F(UIWindowAccountTest, TermsAndPrivacyOpenInTheBrowser)
{
    auto browser = std::make_shared<RecordingBrowser>();
    Platform::SetBrowser(browser);
    // The configured address ends in a slash, and the opened one must not have it doubled. With
    // siteUrl empty the page comes from a default host instead.
    Settings::Current().siteUrl = "https://runedeep.example/";
    window->UserProtocolOnclick();
    Settings::Current().siteUrl.clear();
    window->PrivacyPolicyOnclick();
    EXPECT_EQ(browser->opened,
        (std::vector<std::string> { "https://runedeep.example/terms_of_use.html",
            "https://accounts.runedeep.test/privacy_policy.html" }));
}

// The callback given to OpenPanel runs once, after a registration that worked; a failed one leaves
// it waiting for the next press.
TEST_F(UIWindowAccountTest, PlayNowGoesOnWithWhatOpenedTheWindow)
{
    Platform::SetCredentials(std::make_shared<MemoryCredentialStore>());
    server->Answer("/api/register", R"({"code":500,"msg":"server error, please try again"})", 500);
    int wentOn = 0;
    window->OpenPanel([&] { ++wentOn; });
    ASSERT_TRUE(window->BtnPlayNow->Click());
    Tick(3);
    EXPECT_EQ(alert->text->text, "server error, please try again");
    EXPECT_TRUE(window->panel->activeSelf()) << "the player can try again";
    EXPECT_EQ(wentOn, 0);

    server->Answer("/api/register", R"({"code":200,"msg":"ok","userid":30,"email":"x","token":"tk"})");
    // No frame passes between this press and the next, so the second finds the first unanswered
    // and must send nothing. The total of 2 is the refused request plus this one.
    ASSERT_TRUE(window->BtnPlayNow->Click());
    window->PlayNowOnclick(); // a second press while the first is on its way
    Tick(3);
    EXPECT_EQ(server->Count("/api/register"), 2u) << "one request per press that was not waiting";
    EXPECT_EQ(wentOn, 1);
    EXPECT_FALSE(window->panel->activeSelf());
    EXPECT_NE(SceneManager::ActiveSceneName(), "Loading") << "a new account has no copy to read";
    EXPECT_TRUE(PlayerDataModel::GetInstance().IsDeviceAccount());
    EXPECT_EQ(server->Count("/api/login"), 0u) << "registering signs in";

    // Opened without anything to go on with, it only closes.
    window->OpenPanel();
    // Signed out, so this press starts without an account. The counter staying at 1 shows that
    // opening without a callback drops the earlier one.
    PlayerDataModel::GetInstance().LogOutUserData();
    window->PlayNowOnclick();
    Tick(3);
    EXPECT_FALSE(window->panel->activeSelf());
    EXPECT_EQ(wentOn, 1);
}

TEST_F(UIWindowAccountTest, APageNoBrowserOpensShowsItsAddress)
{
    auto browser = std::make_shared<RecordingBrowser>();
    browser->starts = false;
    Platform::SetBrowser(browser);
    window->UserProtocolOnclick();
    const std::string terms
        = "Open this address in a browser: https://accounts.runedeep.test/terms_of_use.html";
    EXPECT_EQ(alert->text->text, terms);
    EXPECT_EQ(window->textPageAddress->text, terms) << "it stays in the window after the alert fades";

    // A browser that started and gave up later says so through the scene's watch.
    browser->starts = true;
    // A start that works clears the address left by the page before.
    window->PrivacyPolicyOnclick();
    EXPECT_EQ(window->textPageAddress->text, "");
    browser->failLater.push_back("https://accounts.runedeep.test/privacy_policy.html");
    // This component notices the late failure on its next frame and has the window's text filled
    // again.
    GameObject::Create("WebPageWatch")->AddComponent<WebPageWatch>();
    Tick();
    EXPECT_EQ(window->textPageAddress->text,
        "Open this address in a browser: https://accounts.runedeep.test/privacy_policy.html");
}

}
