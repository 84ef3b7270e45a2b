// The account model: the stored account, sign-in and its cloud copy, credits, sign-out.
#include "OnlineTestSupport.h"
#include "core/GameState.h"

#include "EngineTest.h"

#include "core/Currency.h"
#include "core/GameGPS.h"
#include "core/Tutorial.h"
#include "online/HttpDataManager.h"
#include "online/PlayerDataModel.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/SceneManager.h"
#include "platform/Settings.h"

#include <regex>

namespace {

// Each test gets an empty credential store in memory, a FakeServer and an alert line on top of the
// base fixture. The tests drive the model through its public calls, tick frames so that replies
// arrive, then compare three places: the model's fields, the preferences and the credential store.
// The store and the server outlive Restart, which is how a test can check what the next start
// finds.
class PlayerDataModelTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        credentials = std::make_shared<MemoryCredentialStore>();
        Platform::SetCredentials(credentials);
        server = std::make_unique<OnlineTest::FakeServer>();
        alert = std::make_unique<OnlineTest::AlertLine>();
    }
    void TearDown() override
    {
        // The client's handler points into the server, so the platform has to let go of the client
        // before another frame could send a request.
        server.reset();
        Platform::SetHttp(nullptr);
        EngineTest::TearDown();
    }
    // The stored account is read during this start, so tests that depend on one fill prefs and
    // credentials before calling it. The tick gives the new component its first frame.
    void StartClient()
    {
        GameObject::Create("HttpDataManager")->AddComponent<HttpDataManager>();
        Tick();
    }
    // Builds a cloud copy holding one item. The stamp is the value that sign-in compares with the
    // local data to decide which of the two is newer.
    static std::string Blob(float stamp, const std::string& gold)
    {
        DataState state;
        state.realtimeSinceStartup = stamp;
        state.items.push_back({ "gold", gold });
        return GameGPS::BuildBlob(state);
    }
    void AnswerLogin(const std::string& config)
    {
        // The config text is pasted between the quotes as it is, so it must not need JSON
        // escaping. The user id is a number here, but the model keeps it as the string "7".
        server->Answer("/api/login",
            R"({"code":200,"msg":"login success","userid":7,"token":"abc","email":"p@q.co","config":")"
                + config + "\"}");
    }

    PlayerDataModel& model() { return PlayerDataModel::GetInstance(); }

    std::shared_ptr<MemoryCredentialStore> credentials;
    std::unique_ptr<OnlineTest::FakeServer> server;
    std::unique_ptr<OnlineTest::AlertLine> alert;
};

TEST_F(PlayerDataModelTest, SignedInNeedsBothIdAndToken)
{
    struct Case {
        const char* id;
        const char* token;
        bool signedIn;
    };
    // All four combinations are tried, so a check of just one of the two fields would fail on a
    // middle row.
    for (const Case& c : { Case { "7", "abc", true }, Case { "7", "", false }, Case { "", "abc", false },
             Case { "", "", false } }) {
        model().userID = c.id;
        model().userToken = c.token;
        EXPECT_EQ(model().IsLogin(), c.signedIn) << c.id << "/" << c.token;
    }
}

TEST_F(PlayerDataModelTest, SignInStoresTheAccountAndThePasswordApart)
{
    StartClient();
    AnswerLogin("");
    // A counter rather than a flag, so a callback that ran twice would fail the test as well.
    int done = 0;
    model().UserLogin("p@q.co", "s3cret!", [&] { ++done; }, {});
    Tick(60);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(prefs->GetString("userID"), "7");
    EXPECT_EQ(prefs->GetString("userToken"), "abc");
    EXPECT_EQ(prefs->GetString("email"), "p@q.co");
    EXPECT_FALSE(prefs->HasKey("passwd"));
    EXPECT_EQ(credentials->secrets.at(PlayerDataModel::CredentialName()), "s3cret!");
    // Looks through every stored value, which also catches the password under another key or
    // inside a longer text.
    for (const auto& [key, value] : prefs->Entries())
        EXPECT_EQ(value.find("s3cret!"), std::string::npos) << key;

    // The next start reads it all back, the password from the protected storage.
    Restart();
    StartClient();
    EXPECT_EQ(model().userID, "7");
    EXPECT_EQ(model().email, "p@q.co");
    EXPECT_EQ(model().passwd, "s3cret!");
    EXPECT_TRUE(model().IsLogin());
}

TEST_F(PlayerDataModelTest, SignInAdoptsOnlyANewerCloudCopy)
{
    StartClient();
    GameGPS::SetString("gold", "5");
    // Fixes the local stamp at 100, so the outcome of each case depends on its own stamp and not
    // on how long the process has been running.
    DataState local = GameGPS::Data();
    local.realtimeSinceStartup = 100;
    GameGPS::SetData(local);
    struct Case {
        const char* name;
        std::string config;
        std::string goldAfter;
    };
    // The cases share one local state and run in order. Stamps 50 and 100 both leave gold at 5, so
    // an equal stamp doesn't count as newer; 150 is above 100 and brings in 900. That case comes
    // last because adopting the copy replaces the local data the others rely on.
    const Case cases[] = {
        { "empty copy", "", "5" },
        { "older copy", Blob(50, "900"), "5" },
        { "same stamp", Blob(100, "900"), "5" },
        { "newer copy", Blob(150, "900"), "900" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AnswerLogin(c.config);
        int done = 0;
        model().UserLogin("p@q.co", "pw", [&] { ++done; }, {});
        Tick(60);
        // Sign-in completes in all four cases, whether or not the copy is taken.
        EXPECT_EQ(done, 1);
        EXPECT_EQ(GameGPS::GetString("gold"), c.goldAfter);
    }
}

TEST_F(PlayerDataModelTest, ErrorsReachTheErrorCallbackAndChangeNothing)
{
    StartClient();
    server->Answer("/api/login", R"({"code":401,"msg":"wrong email address or password"})", 401);
    server->Answer("/api/register", R"({"code":409,"msg":"this email address is already registered"})", 409);
    std::vector<std::string> errors;
    int done = 0;
    // Both calls are made before any tick and share one error list, so the comparison below also
    // checks that the messages arrive in the order of the calls.
    model().UserLogin(
        "p@q.co", "pw", [&] { ++done; }, [&](const std::string& m) { errors.push_back(m); });
    model().UserRegister(
        "p@q.co", "pw", [&] { ++done; }, [&](const std::string& m) { errors.push_back(m); });
    Tick(60);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(errors,
        (std::vector<std::string> {
            "wrong email address or password", "this email address is already registered" }));
    // A refusal must leave neither an account in the preferences nor a password in the credential
    // store.
    EXPECT_FALSE(prefs->HasKey("userID"));
    EXPECT_TRUE(credentials->secrets.empty());
}

TEST_F(PlayerDataModelTest, RegisteringStoresTheAccountWithoutReadingACopy)
{
    StartClient();
    server->Answer("/api/register",
        R"({"code":200,"msg":"register success","userid":12,"email":"n@q.co","token":"tok"})");
    int done = 0;
    model().UserRegister("n@q.co", "pw", [&] { ++done; }, {});
    // One frame is enough here, where the sign-in tests allow 60: a new account has no cloud copy
    // to read first.
    Tick();
    EXPECT_EQ(done, 1) << "registration answers in the frame of the reply";
    EXPECT_EQ(model().userID, "12");
    EXPECT_EQ(model().userToken, "tok");
    EXPECT_EQ(prefs->GetString("userID"), "12");
}

TEST_F(PlayerDataModelTest, CreditsGoStraightIntoTheStoreWithOneSaveAndOneUpload)
{
    Tutorial::isOverTut = true;
    StartClient();
    model().SetUserData("7", "abc", "p@q.co", "pw");
    server->Answer("/api/putconfig", R"({"code":200,"msg":"ok"})");
    struct Case {
        const char* name;
        int coin;
        int gem;
        std::string goldAfter;
        std::string gemsAfter;
        int saves;
    };
    const Case cases[] = {
        { "nothing pending", 0, 0, "<none>", "<none>", 0 },
        { "gems only", 0, 5, "<none>", "5", 1 },
        { "gold and gems", 250, 3, "250", "8", 1 },
    };
    int profileWrites = 0;
    std::string lastProfile;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server->Answer("/api/getcoin",
            "{\"code\":200,\"msg\":\"ok\",\"coin\":" + std::to_string(c.coin)
                + ",\"gem\":" + std::to_string(c.gem) + ",\"uptime\":1}");
        // Taken before the request, so each row is judged by its own uploads and not by the sum of
        // the earlier ones.
        const size_t uploadsBefore = server->Count("/api/putconfig");
        lastProfile = prefs->GetString(GameGPS::ProfileKey);
        int called = 0;
        std::pair<int, int> passed;
        model().GetShopInfo([&](int gold, int gems) {
            ++called;
            passed = { gold, gems };
        });
        Tick(60);
        EXPECT_EQ(called, 1);
        EXPECT_EQ(GameGPS::HasKey("gold") ? GameGPS::GetString("gold") : "<none>", c.goldAfter);
        EXPECT_EQ(GameGPS::HasKey("gems") ? GameGPS::GetString("gems") : "<none>", c.gemsAfter);
        // Adds 1 when the stored profile differs from what it was before this request. Only the
        // two rows with credits change it, which gives the 2 expected after the loop.
        profileWrites += prefs->GetString(GameGPS::ProfileKey) != lastProfile;
        EXPECT_EQ(server->Count("/api/putconfig") - uploadsBefore, static_cast<size_t>(c.saves));
        // The callback gets the balances in memory, which do not hold the credit yet.
        EXPECT_EQ(passed, (std::pair<int, int> { static_cast<int>(Currency::gold), Currency::gems }));
    }
    EXPECT_EQ(profileWrites, 2);
    EXPECT_TRUE(Log::Contains("-----> Cloud Save Success "));
}

TEST_F(PlayerDataModelTest, SignedOutAccountsAskNothing)
{
    StartClient();
    int listDone = 0, coinDone = 0;
    // One item is put in the list so that its size of 1 at the end shows the signed-out call
    // neither cleared nor refilled it.
    PlayerDataModel::shopList = { shopdetail { 1, "12000", "coin_small.png", 199, "coin" } };
    model().GetShopList([&] { ++listDone; });
    model().GetShopInfo([&](int, int) { ++coinDone; });
    int saved = 0;
    model().SaveData([&] { ++saved; });
    EXPECT_EQ(listDone, 1) << "the list callback runs at once";
    EXPECT_EQ(saved, 1) << "an upload without an account completes at once";
    // The list and save callbacks were checked before this point, without any frame. These frames
    // give a delayed request or a late credit callback the time to show up.
    Tick(120);
    EXPECT_EQ(coinDone, 0);
    EXPECT_EQ(PlayerDataModel::shopList.size(), 1u);
    // The record covers all paths, answered or not, so an empty one means nothing was sent at all.
    EXPECT_TRUE(server->seen.empty());
}

TEST_F(PlayerDataModelTest, SignOutRemovesTheProfileAndTheAccount)
{
    StartClient();
    model().SetUserData("7", "abc", "p@q.co", "pw");
    // Written straight into the preferences so that sign-out has both the profile and its corrupt
    // copy to remove, besides the account.
    prefs->Set(GameGPS::ProfileKey, "blob");
    prefs->Set(GameGPS::CorruptKey, "old");
    model().LogOutUserData();
    for (const char* key : { "profile", "profileCorrupt", "userID", "userToken", "email", "passwd" })
        EXPECT_FALSE(prefs->HasKey(key)) << key;
    // The named keys above tell which one was left behind; this also catches a key that isn't in
    // that list.
    EXPECT_TRUE(prefs->Entries().empty());
    EXPECT_TRUE(credentials->secrets.empty());
    EXPECT_FALSE(model().IsLogin());
    EXPECT_TRUE(model().email.empty());
    EXPECT_TRUE(model().passwd.empty());
}

TEST_F(PlayerDataModelTest, APlainPasswordIsMovedOutOfThePreferences)
{
    // An account stored with its password in the preferences, while the credential store is still
    // empty. Starting the client has to move the password across and delete the old key.
    prefs->Set("userID", "7");
    prefs->Set("userToken", "abc");
    prefs->Set("email", "p@q.co");
    prefs->Set("passwd", "old-plain");
    StartClient();
    EXPECT_FALSE(prefs->HasKey("passwd"));
    EXPECT_EQ(credentials->secrets.at(PlayerDataModel::CredentialName()), "old-plain");
    EXPECT_EQ(model().passwd, "old-plain");

    // Without a protected storage the plain copy still goes; it is never kept in the clear.
    Restart();
    credentials->available = false;
    // The store kept the password moved in the first half. It is emptied here so that the check
    // below can tell that nothing was written to it this time.
    credentials->secrets.clear();
    prefs->Set("passwd", "old-plain");
    StartClient();
    EXPECT_FALSE(prefs->HasKey("passwd"));
    EXPECT_TRUE(credentials->secrets.empty());
    EXPECT_TRUE(Log::Contains("PlayerDataModel: no protected storage answers"));
    EXPECT_EQ(model().passwd, "old-plain") << "this session can still use it";
}

TEST_F(PlayerDataModelTest, NoStoredAccountOnlyWarns)
{
    StartClient();
    EXPECT_TRUE(Log::Contains("find on user local info!"));
    // With no address or password stored, the call logs its reason and returns to the caller
    // without queuing a sign-in, which the request count confirms after 60 frames.
    model().AutoLogin();
    EXPECT_TRUE(Log::Contains("---> auto login failed! email or passwd is null!"));
    Tick(60);
    EXPECT_EQ(server->Count("/api/login"), 0u);
}

TEST_F(PlayerDataModelTest, AutomaticSignInWaitsForTheClientThenReloadsTheHub)
{
    prefs->Set("userID", "7");
    // Differs from the "abc" in the login answer, so the check at the end can tell that the new
    // token was stored.
    prefs->Set("userToken", "old");
    prefs->Set("email", "p@q.co");
    credentials->secrets[PlayerDataModel::CredentialName()] = "pw";
    AnswerLogin("");
    // The automatic sign-in goes on to ask for pending credits, so that path needs an answer too.
    server->Answer("/api/getcoin", R"({"code":200,"msg":"ok","coin":0,"gem":0,"uptime":1})");
    // Has to be cleared before the watch begins, as the hook notes the flag at the end of any
    // frame in which it is set.
    GameState::isFirstEnter = false;
    OnlineTest::WatchHubLoads();
    // The game manager asks before any client exists; the sign-in starts with the first one.
    model().AutoLogin();
    Tick();
    EXPECT_EQ(server->Count("/api/login"), 0u);
    GameState::isFirstEnter = false;
    StartClient();
    // The sign-in, the credit request and the scene switch take several frames, so this waits for
    // the scene itself rather than for a fixed number of frames.
    TickUntil([] { return SceneManager::ActiveSceneName() == "Hub"; }, 3);
    EXPECT_TRUE(Log::Contains("---> auto login success!"));
    EXPECT_EQ(server->Count("/api/getcoin"), 1u);
    EXPECT_EQ(OnlineTest::hubLoads, 1);
    EXPECT_TRUE(OnlineTest::hubLoadedWithFirstEnter) << "levels and balances are read again";
    EXPECT_EQ(prefs->GetString("userToken"), "abc");
    // The test never passes a password to the model, so this one can only have come from the
    // credential store.
    EXPECT_EQ(OnlineTest::Field(*server->Last("/api/login"), "passwd"), "pw");
}

// Play now: an account of this device, with an address and a password nobody chose and
// nobody can guess, the password only in the protected storage, signed in again after a
// restart with what was stored.
TEST_F(PlayerDataModelTest, PlayNowRegistersADeviceAccountWithSecretsOfItsOwn)
{
    StartClient();
    // The email in this reply is deliberately not the address that was sent. The preferences are
    // later expected to hold the sent one, so the model must keep the address it made and not take
    // the one in the reply.
    server->Answer(
        "/api/register", R"({"code":200,"msg":"register success","userid":21,"email":"x","token":"tk21"})");
    int done = 0;
    std::vector<std::string> errors;
    model().RegisterDevice([&] { ++done; }, [&](const std::string& e) { errors.push_back(e); });
    Tick(5);
    ASSERT_EQ(done, 1);
    EXPECT_TRUE(errors.empty());
    // A reference into the server's record, valid until the next request is added. The address and
    // password are copied into strings because they are compared again after later requests.
    const HttpRequest& sent = *server->Last("/api/register");
    const std::string address = OnlineTest::Field(sent, "email");
    const std::string secret = OnlineTest::Field(sent, "passwd");
    // 32 hexadecimal digits are 128 bits. The name ends in .invalid, a top-level domain reserved
    // so that it never resolves, so no mail can reach such an address.
    EXPECT_TRUE(std::regex_match(address, std::regex(R"(device-[0-9a-f]{32}@device\.runedeep\.invalid)")))
        << address;
    EXPECT_TRUE(std::regex_match(secret, std::regex("[0-9a-f]{64}"))) << "256 random bits";
    EXPECT_TRUE(model().IsDeviceAccount());
    EXPECT_EQ(prefs->GetString("email"), address);
    EXPECT_EQ(credentials->secrets.at(PlayerDataModel::CredentialName()), secret);
    for (const auto& [key, value] : prefs->Entries())
        EXPECT_EQ(value.find(secret), std::string::npos) << key << " holds the password";
    // The log is searched as well as the preferences, since a password printed there would be
    // readable too.
    for (const std::string& line : Log::Lines())
        EXPECT_EQ(line.find(secret), std::string::npos) << "logged: " << line;

    // The next start signs in to the same account with the stored address and password.
    Restart();
    // FakeServer sets the address only when it is built, and it lives on across the restart, so
    // the address is set again before requests go out.
    Settings::Current().serverUrl = "https://accounts.runedeep.test";
    AnswerLogin("");
    server->Answer("/api/getcoin", R"({"code":200,"msg":"ok","coin":0,"gem":0,"uptime":1})");
    StartClient();
    EXPECT_EQ(model().userID, "21");
    EXPECT_TRUE(model().IsDeviceAccount());
    model().AutoLogin();
    Tick(60);
    const HttpRequest* login = server->Last("/api/login");
    // Stops the test here if no sign-in was sent, as the next lines read through the pointer.
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(OnlineTest::Field(*login, "email"), address);
    EXPECT_EQ(OnlineTest::Field(*login, "passwd"), secret);

    // Another device account is another address and another password.
    model().LogOutUserData();
    model().RegisterDevice([&] { ++done; }, {});
    Tick(5);
    EXPECT_NE(OnlineTest::Field(*server->Last("/api/register"), "email"), address);
    EXPECT_NE(OnlineTest::Field(*server->Last("/api/register"), "passwd"), secret);
}

TEST_F(PlayerDataModelTest, PlayNowIsRefusedWhereThePasswordCannotBeKept)
{
    StartClient();
    credentials->available = false;
    std::vector<std::string> errors;
    // The refusal has to come before anything is sent: the success callback fails the test
    // outright, and the request count below must stay 0. Otherwise the server would hold an
    // account whose password is lost at the next start.
    model().RegisterDevice([] { ADD_FAILURE() << "no account without a place for its password"; },
        [&](const std::string& e) { errors.push_back(e); });
    Tick(5);
    EXPECT_EQ(errors, std::vector<std::string> { PlayerDataModel::NoSafeStorage });
    EXPECT_EQ(server->Count("/api/register"), 0u);
    EXPECT_FALSE(model().IsLogin());
}

TEST_F(PlayerDataModelTest, ChangeAccountSendsTheCurrentPasswordAndKeepsTheNewOne)
{
    const std::string device = "device-0123456789abcdef0123456789abcdef@device.runedeep.invalid";
    // Stored before the client starts, so the start finds a complete device account with its
    // password.
    model().SetUserData("21", "tk", device, "old secret");
    StartClient();
    std::vector<std::string> errors;
    int done = 0;

    // Refused by the server: nothing changes, the message reaches the caller and the screen.
    server->Answer("/api/changeaccount", R"({"code":401,"msg":"wrong password"})", 401);
    model().ChangeAccount(
        "me@example.com", "my own password", [&] { ++done; },
        [&](const std::string& e) { errors.push_back(e); });
    Tick(5);
    EXPECT_EQ(errors, std::vector<std::string> { "wrong password" });
    // The screen shows the code directly followed by the message, without a space, while the
    // caller's callback gets the message alone.
    EXPECT_EQ(alert->text->text, "401wrong password");
    EXPECT_EQ(model().email, device);
    EXPECT_EQ(credentials->secrets.at(PlayerDataModel::CredentialName()), "old secret");

    server->Answer("/api/changeaccount",
        R"({"code":200,"msg":"account changed","userid":21,"email":"me@example.com","token":"tk2"})");
    model().ChangeAccount(
        " Me@Example.com", "my own password", [&] { ++done; },
        [&](const std::string& e) { errors.push_back(e); });
    Tick(5);
    EXPECT_EQ(done, 1);
    const HttpRequest& sent = *server->Last("/api/changeaccount");
    EXPECT_EQ(OnlineTest::Field(sent, "userid"), "21");
    // Still the old token, which the refused attempt left in place. The "tk2" of the reply
    // replaces it only after this request.
    EXPECT_EQ(OnlineTest::Field(sent, "token"), "tk");
    EXPECT_EQ(OnlineTest::Field(sent, "passwd"), "old secret");
    EXPECT_EQ(OnlineTest::Field(sent, "email"), " Me@Example.com");
    EXPECT_EQ(OnlineTest::Field(sent, "newpasswd"), "my own password");
    EXPECT_EQ(model().email, "me@example.com") << "as the server keeps it";
    EXPECT_EQ(prefs->GetString("userToken"), "tk2");
    EXPECT_EQ(credentials->secrets.at(PlayerDataModel::CredentialName()), "my own password");
    EXPECT_FALSE(model().IsDeviceAccount());

    // Without the current password (it could not be kept) there is nothing to prove it with.
    model().passwd.clear();
    errors.clear();
    model().ChangeAccount(
        "other@example.com", "another one", [&] { ++done; },
        [&](const std::string& e) { errors.push_back(e); });
    Tick(5);
    EXPECT_EQ(errors, std::vector<std::string> { PlayerDataModel::NoPasswordKnown });
    // The refused and the accepted attempt make 2, so the third call sent nothing.
    EXPECT_EQ(server->Count("/api/changeaccount"), 2u);
}

TEST_F(PlayerDataModelTest, AFailedAutomaticSignInShowsItsMessage)
{
    // No token is stored: the automatic sign-in needs just the address and the password.
    prefs->Set("userID", "7");
    prefs->Set("email", "p@q.co");
    credentials->secrets[PlayerDataModel::CredentialName()] = "pw";
    server->Answer("/api/login", R"({"code":401,"msg":"wrong email address or password"})", 401);
    StartClient();
    model().AutoLogin();
    Tick(60);
    // Here the message is shown without the code in front, unlike a refused account change.
    EXPECT_EQ(alert->text->text, "wrong email address or password");
    // A failed sign-in must stop there and not go on to ask for credits.
    EXPECT_EQ(server->Count("/api/getcoin"), 0u);
}

}

namespace {

// The credit request of the account model: the form fields it sent, by name.
std::string FieldOf(const HttpRequest& request, const std::string& name)
{
    // The fallback tells a field that was never sent from one sent empty. The first credit case
    // depends on this, as it expects an empty receipt field to be present.
    for (const auto& [k, v] : request.form)
        if (k == name)
            return v;
    return "<absent>";
}

// Shares the set-up under a suite name of its own. Tests of the base fixture aren't run again for
// it.
class PlayerDataModelCredits : public PlayerDataModelTest { };

TEST_F(PlayerDataModelCredits, ReceiptsConfirmCreditsAndAnAnswerIsNeverTakenTwice)
{
    Tutorial::isOverTut = true;
    StartClient();
    model().SetUserData("7", "abc", "p@q.co", "pw");
    server->Answer("/api/putconfig", R"({"code":200,"msg":"ok"})");
    struct Case {
        const char* name;
        std::string answer;
        // The receipt the request must carry, the gems stored after it.
        std::string sent;
        std::string gemsAfter;
    };
    // The rows build on each other. Receipt 7 adds 5 gems; 7 again and the older 3 add none; 12
    // adds 2, making 7. Receipts must be compared as numbers, since as text "12" would sort before
    // "7" and the batch would be lost. An empty receipt leaves 12 in place, and an answer without
    // one is credited as it comes: 7 + 1 = 8.
    const Case cases[] = {
        { "first credits", R"({"code":200,"msg":"ok","coin":0,"gem":5,"uptime":1,"receipt":"7"})", "", "5" },
        { "the same batch again (its confirmation was lost)",
            R"({"code":200,"msg":"ok","coin":0,"gem":5,"uptime":1,"receipt":"7"})", "7", "5" },
        { "an older batch", R"({"code":200,"msg":"ok","coin":0,"gem":5,"uptime":1,"receipt":"3"})", "7",
            "5" },
        { "the next batch", R"({"code":200,"msg":"ok","coin":0,"gem":2,"uptime":1,"receipt":"12"})", "7",
            "7" },
        { "nothing pending", R"({"code":200,"msg":"ok","coin":0,"gem":0,"uptime":1,"receipt":""})", "12",
            "7" },
        { "a server without receipts", R"({"code":200,"msg":"ok","coin":0,"gem":1,"uptime":1})", "12", "8" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server->Answer("/api/getcoin", c.answer);
        int called = 0;
        model().GetShopInfo([&](int, int) { ++called; });
        Tick(60);
        // The callback runs even when the batch is skipped as already taken.
        EXPECT_EQ(called, 1);
        ASSERT_NE(server->Last("/api/getcoin"), nullptr);
        // A request confirms the newest receipt taken in the earlier rows, so the 12 credited in
        // the fourth row is first sent in the fifth.
        EXPECT_EQ(FieldOf(*server->Last("/api/getcoin"), "receipt"), c.sent);
        EXPECT_EQ(GameGPS::GetString("gems"), c.gemsAfter);
    }
    // The receipt was saved with the balance it raised.
    EXPECT_EQ(GameGPS::GetString(PlayerDataModel::creditReceiptKey), "12");
}

TEST_F(PlayerDataModelCredits, SignOutEndsTheSessionOnTheServer)
{
    StartClient();
    model().SetUserData("7", "abc", "p@q.co", "pw");
    server->Answer("/api/logout", R"({"code":200,"msg":"signed out"})");
    int done = 0;
    model().SignOut([&] { ++done; });
    // Checked before any tick, so no reply can have arrived yet.
    EXPECT_FALSE(model().IsLogin()) << "the local sign-out does not wait for the server";
    Tick(60);
    EXPECT_EQ(done, 1);
    ASSERT_NE(server->Last("/api/logout"), nullptr);
    // The request still carries the id and token although the model has already been cleared, so
    // they must be taken before the local sign-out.
    EXPECT_EQ(FieldOf(*server->Last("/api/logout"), "userid"), "7");
    EXPECT_EQ(FieldOf(*server->Last("/api/logout"), "token"), "abc");

    // A server that cannot be reached does not keep the player signed in, and the callback runs.
    model().SetUserData("8", "def", "p@q.co", "pw");
    // Without an entry the fake server answers with status 0 and a transport error, which stands
    // for a server that can't be reached.
    server->answers.erase("/api/logout");
    model().SignOut([&] { ++done; });
    Tick(60);
    // The counter goes from 1 to 2, so the callback ran exactly once for each sign-out.
    EXPECT_EQ(done, 2);
    EXPECT_FALSE(model().IsLogin());
}

} // namespace
