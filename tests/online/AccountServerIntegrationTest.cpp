// The game's account code against the real runedeep-server on a loopback port, over plain HTTP
// and over HTTPS with a certificate made for the test: register, upload, a second device that
// adopts the newer copy, credits from the support command and from a sandbox payment (each
// once), and the automatic sign-in of the next start.
#include "OnlineTestSupport.h"
#include "core/GameState.h"

#include "EngineTest.h"

#include "core/Currency.h"
#include "core/GameGPS.h"
#include "core/Tutorial.h"
#include "online/HttpDataManager.h"
#include "online/PlayerDataModel.h"
#include "online/UIShopPay.h"

#include "platform/CurlHttpClient.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/SceneManager.h"
#include "platform/Settings.h"

#include <httplib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// An unset variable, an empty one and a missing binary all give an empty string, which SetUp turns
// into a skipped test.
std::string ServerBinary()
{
    const char* dir = std::getenv("RUNEDEEP_BIN_DIR");
    if (!dir || !*dir)
        return {};
    fs::path binary = fs::path(dir) / "runedeep-server";
    return fs::exists(binary) ? binary.string() : std::string();
}

// The bool parameter selects the transport: false runs a test over HTTP and true over HTTPS.
class AccountServerIntegration : public EngineTest, public ::testing::WithParamInterface<bool> {
protected:
    bool Tls() const { return GetParam(); }

    void SetUp() override
    {
        EngineTest::SetUp();
        binary = ServerBinary();
        if (binary.empty())
            GTEST_SKIP() << "runedeep-server is not built in RUNEDEEP_BIN_DIR ("
                         << (std::getenv("RUNEDEEP_BIN_DIR") ? std::getenv("RUNEDEEP_BIN_DIR") : "unset")
                         << "); build the runedeep-server target";
        dir = std::make_unique<OnlineTest::ScratchDir>("runedeep-online-it");
        // Cheap password hashing keeps a suite of sign-ins fast; the sandbox pays without money.
        std::ofstream(dir->Path("server.toml"))
            << "[argon2]\nops_limit = 1\nmem_limit_kib = 8\n[payment]\nsandbox = true\n";
        // Port 0 lets the system pick a free port, so parallel runs do not collide. The address
        // actually used is then read from the ready file.
        std::vector<std::string> args { binary, "serve", "--config", dir->Path("server.toml"), "--db", Db(),
            "--listen", "127.0.0.1:0", "--ready-file", dir->Path("ready"), "--data", SourceDir() + "/data" };
        if (Tls()) {
            // The certificate names the loopback IP because the clients connect by address, and
            // HTTPS verification compares the two.
            ASSERT_TRUE(
                OnlineTest::MakeCertificate(dir->Path("cert.pem"), dir->Path("key.pem"), "IP:127.0.0.1"))
                << "openssl could not make a certificate";
            args.insert(args.end(), { "--cert", dir->Path("cert.pem"), "--key", dir->Path("key.pem") });
        }
        server = std::make_unique<OnlineTest::ChildProcess>(args, dir->Path("server.log"));
        // The ready file is also the signal that the server accepts requests, so no device is
        // started before its line appears. An empty result means it did not come in time, and the
        // server's log is shown.
        const std::string address = OnlineTest::WaitForLine(dir->Path("ready"), 15000);
        ASSERT_FALSE(address.empty()) << "the server did not start:\n"
                                      << OnlineTest::ReadFile(dir->Path("server.log"));
        baseUrl = (Tls() ? "https://" : "http://") + address;
        StartDevice();
    }
    void TearDown() override
    {
        // The client is released before the server process ends, and the engine is torn down last.
        // After a skipped SetUp there is no server, and resetting the empty pointer does nothing.
        Platform::SetHttp(nullptr);
        server.reset();
        EngineTest::TearDown();
    }

    // The server and the credit command are both given this address, so credits land in the
    // database that the running server uses.
    std::string Db() const { return "sqlite:" + dir->Path("server.db"); }

    // A process start on the current device: settings, client and the scene's account client.
    void StartDevice()
    {
        Settings::Current().serverUrl = baseUrl;
        // Over HTTPS the test's own certificate is passed as the one to trust, since no public
        // authority signed it. Over HTTP the path is empty.
        Platform::SetHttp(std::make_shared<CurlHttpClient>(Tls() ? dir->Path("cert.pem") : std::string()));
        Tutorial::isOverTut = true;
        // Created last, so the server address and the HTTP client are in place when the account
        // client starts.
        GameObject::Create("HttpDataManager")->AddComponent<HttpDataManager>();
    }
    // A new device: its own preferences and protected storage, nothing signed in.
    void NewDevice()
    {
        // The empty stores are installed before Restart, so nothing from the first device can be
        // read back on the new start. The server keeps running, which makes it the one link
        // between the two devices.
        prefs = std::make_shared<MemoryPreferences>();
        Platform::SetPreferences(prefs);
        Platform::SetCredentials(std::make_shared<MemoryCredentialStore>());
        Restart();
        StartDevice();
    }
    void RestartSameDevice()
    {
        Restart();
        StartDevice();
    }

    // Requests finish while the game loop is pumped, so each test waits for a flag set by its
    // callback. The result is false if the time runs out first.
    bool Wait(const std::function<bool()>& done, float seconds = 20)
    {
        return OnlineTest::PumpUntil(done, seconds);
    }

    // Asks the server for pending credits and returns the gold and gems it reported, or two zeros
    // when nothing was pending.
    std::pair<int, int> CollectCredits()
    {
        bool done = false;
        std::pair<int, int> got;
        PlayerDataModel::GetInstance().GetShopInfo([&](int gold, int gems) {
            got = { gold, gems };
            done = true;
        });
        EXPECT_TRUE(Wait([&] { return done; })) << "no answer to the credit request";
        // The balances in memory follow the store, as the pay window's close does.
        Currency::FlushUI();
        return got;
    }

    std::string binary;
    std::string baseUrl;
    std::unique_ptr<OnlineTest::ScratchDir> dir;
    std::unique_ptr<OnlineTest::ChildProcess> server;
};

TEST_P(AccountServerIntegration, TheWholeAccountRoundTrip)
{
    auto& model = PlayerDataModel::GetInstance();
    const std::string email = "hero@runedeep.example", password = "correct horse";

    // Register and upload the profile.
    bool registered = false;
    model.UserRegister(email, password, [&] { registered = true; }, {});
    ASSERT_TRUE(Wait([&] { return registered; })) << OnlineTest::ReadFile(dir->Path("server.log"));
    ASSERT_TRUE(model.IsLogin());
    // A copy, not a reference, so it still holds the first device's token after later sign-ins.
    const std::string firstToken = model.userToken;
    // Gold is stored as text and the level as an integer, and the second device reads them back
    // with the matching getters.
    GameGPS::SetString("gold", "123");
    GameGPS::SetInt("lvlMax", 9);
    GameGPS::Save();
    bool uploaded = false;
    model.SaveData([&] { uploaded = true; });
    ASSERT_TRUE(Wait([&] { return uploaded; }));

    // A second device signs in and adopts the newer copy.
    NewDevice();
    EXPECT_FALSE(PlayerDataModel::GetInstance().IsLogin());
    EXPECT_FALSE(GameGPS::HasKey("gold"));
    bool signedIn = false;
    // The new device has no gold key yet, so the 123 and the level 9 checked below can come from
    // the server alone.
    PlayerDataModel::GetInstance().UserLogin(email, password, [&] { signedIn = true; }, {});
    ASSERT_TRUE(Wait([&] { return signedIn; }));
    auto& device2 = PlayerDataModel::GetInstance();
    EXPECT_EQ(GameGPS::GetString("gold"), "123");
    EXPECT_EQ(GameGPS::GetInt("lvlMax"), 9);
    // Each sign-in is expected to bring a token of its own, so the second device must not receive
    // the first one's.
    EXPECT_NE(device2.userToken, firstToken);

    // The goods list of the server's data.
    bool listed = false;
    device2.GetShopList([&] { listed = true; });
    ASSERT_TRUE(Wait([&] { return listed; }));
    ASSERT_FALSE(PlayerDataModel::shopList.empty());
    EXPECT_EQ(PlayerDataModel::shopList[0].image, "coin_small.png");

    // Credits from the support command arrive once, however often it is run.
    for (int run = 0; run < 2; ++run) {
        std::string log = dir->Path("credit.log");
        ASSERT_EQ(
            OnlineTest::Run({ binary, "credit", "--config", dir->Path("server.toml"), "--db", Db(), "--email",
                                email, "--coin", "500", "--gem", "7", "--source", "SUPPORT-1" },
                log),
            0)
            << OnlineTest::ReadFile(log);
    }
    CollectCredits();
    // The adopted 123 plus one credit of 500 gives 623; a credit counted twice would give 1123.
    // The gems go from none to 7.
    EXPECT_EQ(GameGPS::GetString("gold"), "623");
    EXPECT_EQ(GameGPS::GetString("gems"), "7");
    EXPECT_EQ(Currency::gems, 7);
    EXPECT_EQ(CollectCredits(), (std::pair<int, int> { 0, 0 })) << "nothing is pending any more";
    EXPECT_EQ(GameGPS::GetString("gems"), "7") << "nothing is credited twice";

    // A sandbox payment through the payment page, for 60 gems (goods 11), as a browser makes it.
    UIShopPay::shopDetail = shopdetail { 11, "60", "icon_gem_small.png", 99, "gem" };
    const std::string page = UIShopPay::PaymentAddress("sandbox");
    // rfind with position 0 tests for a prefix, so the address must start with the test server and
    // the payment path.
    ASSERT_EQ(page.rfind(baseUrl + "/api/payment?userid=", 0), 0u) << page;
    // A separate client plays the browser and shares nothing with the game's own HTTP client, so
    // it needs the certificate set again.
    httplib::Client browser(baseUrl);
    if (Tls()) {
        browser.set_ca_cert_path(dir->Path("cert.pem"));
        browser.enable_server_certificate_verification(true);
    }
    // The client already knows the host, so the base address is cut off and just the path and
    // query are requested.
    auto started = browser.Get(page.substr(baseUrl.size()));
    ASSERT_TRUE(started) << httplib::to_string(started.error());
    // The 303 is checked and its Location requested by hand, as this client does not follow
    // redirects unless told to.
    ASSERT_EQ(started->status, 303) << started->body;
    auto checkout = browser.Get(started->get_header_value("Location"));
    ASSERT_TRUE(checkout);
    ASSERT_EQ(checkout->status, 200) << checkout->body;
    const std::string marker = "name=\"ticket\" value=\"";
    const auto at = checkout->body.find(marker);
    ASSERT_NE(at, std::string::npos) << checkout->body;
    // The ticket is the 64 characters after the marker in the form. It has to be taken from the
    // page because the payment request is accepted on its strength.
    const std::string ticket = checkout->body.substr(at + marker.size(), 64);
    // The same ticket is posted twice: the first answer is 200 and the second 410, so the repeat
    // cannot pay again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto paid = browser.Post("/api/payment/pay", httplib::Params { { "ticket", ticket } });
        ASSERT_TRUE(paid);
        EXPECT_EQ(paid->status, attempt == 0 ? 200 : 410) << "a ticket pays once";
    }
    CollectCredits();
    // The 7 gems from support plus the 60 paid for make 67, and a second collection leaves that
    // unchanged.
    EXPECT_EQ(GameGPS::GetString("gems"), "67");
    CollectCredits();
    EXPECT_EQ(GameGPS::GetString("gems"), "67") << "the payment arrives once";
    EXPECT_EQ(Currency::gems, 67);

    // The next start on this device signs in by itself and reloads the hub.
    bool uploadedAgain = false;
    // The collected credits are uploaded first, so the server's copy matches this device before
    // the restart.
    PlayerDataModel::GetInstance().SaveData([&] { uploadedAgain = true; });
    ASSERT_TRUE(Wait([&] { return uploadedAgain; }));
    const std::string oldToken = PlayerDataModel::GetInstance().userToken;
    // The start is spelled out here and not left to StartDevice, because the hub watch and
    // AutoLogin have to come before HttpDataManager is created.
    Restart();
    // Old lines are dropped so that the success message and the search for secrets below concern
    // this start alone.
    Log::ClearLines();
    Settings::Current().serverUrl = baseUrl;
    Platform::SetHttp(std::make_shared<CurlHttpClient>(Tls() ? dir->Path("cert.pem") : std::string()));
    // Set to false beforehand, so the later check proves that the sign-in turned it back on before
    // the hub was loaded.
    GameState::isFirstEnter = false;
    OnlineTest::WatchHubLoads();
    PlayerDataModel::GetInstance().AutoLogin();
    GameObject::Create("HttpDataManager")->AddComponent<HttpDataManager>();
    ASSERT_TRUE(Wait([] { return OnlineTest::hubLoads > 0; }));
    EXPECT_TRUE(Log::Contains("---> auto login success!"));
    EXPECT_TRUE(OnlineTest::hubLoadedWithFirstEnter);
    EXPECT_NE(PlayerDataModel::GetInstance().userToken, oldToken);
    // The new token must also be written to the preferences, or the next start would try to sign
    // in with the old one.
    EXPECT_EQ(prefs->GetString("userToken"), PlayerDataModel::GetInstance().userToken);
    // Neither the password nor the current token may appear in a log line, whatever the sign-in
    // reports.
    for (const auto& line : Log::Lines()) {
        EXPECT_EQ(line.find(password), std::string::npos) << line;
        EXPECT_EQ(line.find(PlayerDataModel::GetInstance().userToken), std::string::npos) << line;
    }
}

// Play now against the real server: a device account plays and uploads, gives itself the
// player's address, and that address and password bring its progress to another device.
TEST_P(AccountServerIntegration, ADeviceAccountTakesThePlayersAddress)
{
    // Protected storage is replaced before registering, so the device account starts without
    // credentials from elsewhere.
    Platform::SetCredentials(std::make_shared<MemoryCredentialStore>());
    auto& model = PlayerDataModel::GetInstance();
    bool registered = false;
    // A refusal is recorded as a failure with the server's message, so the cause is shown and not
    // just a timeout.
    model.RegisterDevice([&] { registered = true; }, [](const std::string& e) { ADD_FAILURE() << e; });
    ASSERT_TRUE(Wait([&] { return registered; })) << OnlineTest::ReadFile(dir->Path("server.log"));
    ASSERT_TRUE(model.IsDeviceAccount());
    const std::string deviceToken = model.userToken;
    GameGPS::SetInt("lvlMax", 4);
    GameGPS::Save();
    bool uploaded = false;
    model.SaveData([&] { uploaded = true; });
    ASSERT_TRUE(Wait([&] { return uploaded; }));

    bool changed = false;
    // The address is given with capitals on purpose: the account must hold it in lower case, and
    // the second device signs in with that form.
    model.ChangeAccount(
        "Hero@Runedeep.example", "my own password", [&] { changed = true; },
        [](const std::string& e) { ADD_FAILURE() << e; });
    ASSERT_TRUE(Wait([&] { return changed; }));
    EXPECT_EQ(model.email, "hero@runedeep.example");
    EXPECT_FALSE(model.IsDeviceAccount());
    // Taking an address also replaces the token, so the one issued to the device account is no
    // longer the one in use.
    EXPECT_NE(model.userToken, deviceToken);

    NewDevice();
    bool signedIn = false;
    PlayerDataModel::GetInstance().UserLogin(
        "hero@runedeep.example", "my own password", [&] { signedIn = true; }, {});
    ASSERT_TRUE(Wait([&] { return signedIn; }));
    // Level 4 was uploaded before the address was changed, so finding it here shows that the
    // account was kept and not replaced by a new one.
    EXPECT_EQ(GameGPS::GetInt("lvlMax"), 4) << "the device account's progress came along";
}

// Runs every test of the fixture once per transport and names the runs "http" and "https" in place
// of an index.
INSTANTIATE_TEST_SUITE_P(Transports, AccountServerIntegration, ::testing::Values(false, true),
    [](const ::testing::TestParamInfo<bool>& param) { return param.param ? "https" : "http"; });

}
