// The account server client's rules, against answers from an in-memory HTTP client.
#include "OnlineTestSupport.h"

#include "EngineTest.h"

#include "online/HttpDataManager.h"
#include "online/PlayerDataModel.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Settings.h"
#include "platform/Time.h"

#include <algorithm>
#include <chrono>

namespace {

using OnlineTest::Field;

class HttpDataManagerTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // The fake server and the alert line exist before the manager, so whatever it does from
        // its first frame on already meets them.
        server = std::make_unique<OnlineTest::FakeServer>();
        alert = std::make_unique<OnlineTest::AlertLine>();
        manager = GameObject::Create("HttpDataManager")->AddComponent<HttpDataManager>();
        Tick();
    }
    void TearDown() override
    {
        // The fake goes first and the platform is left without an HTTP client before the base
        // class takes the engine down.
        server.reset();
        Platform::SetHttp(nullptr);
        EngineTest::TearDown();
    }
    // Not part of SetUp, because some tests need the manager to start, or to be called, with no
    // account in the model.
    void SignIn()
    {
        auto& model = PlayerDataModel::GetInstance();
        model.userID = "42";
        model.userToken = "feedface";
    }

    std::unique_ptr<OnlineTest::FakeServer> server;
    std::unique_ptr<OnlineTest::AlertLine> alert;
    // Not owned: the component belongs to its game object, so the pointer must not be used once
    // that object has been destroyed.
    HttpDataManager* manager { nullptr };
};

// Every routine, started the same way, recording which of its callbacks ran.
struct Calls {
    // The callbacks hold this struct by reference, so it must outlive the request; the tests keep
    // it on the stack and tick until the reply has been handled.
    int success { 0 };
    int error { 0 };
    std::string errorMsg;
};

struct RoutineCase {
    const char* name;
    const char* path;
    std::function<void(HttpDataManager&, Calls&)> start;
    // The expected log line is built as prefix, reason, separator and reply body, so prefix and
    // separator must match the logged text byte for byte.
    const char* dataErrorPrefix;
    const char* separator;
};

// The order is part of the contract: tests take login as element 0 and register as element 1, and
// the timing test pairs its own table with this one by index. A new routine belongs at the end,
// with a row added there.
std::vector<RoutineCase> Routines()
{
    return {
        { "login", "/api/login",
            [](HttpDataManager& m, Calls& c) {
                m.UserLogin(
                    "a@b.co", "pw", [&c](const login_Json&) { ++c.success; },
                    [&c](const std::string& msg) {
                        // Of the five routines, login and register are the two started with an
                        // error callback; for the others a failure can be seen only in the alert
                        // or the log.
                        ++c.error;
                        c.errorMsg = msg;
                    });
            },
            "UserLoginByServer data error:", "::" },
        { "register", "/api/register",
            [](HttpDataManager& m, Calls& c) {
                m.UserRegister(
                    "a@b.co", "pw", [&c](const register_Json&) { ++c.success; },
                    [&c](const std::string& msg) {
                        ++c.error;
                        c.errorMsg = msg;
                    });
            },
            "ˢUserRegisterByServer data error:", ":����:" },
        { "upload", "/api/putconfig",
            [](HttpDataManager& m, Calls& c) { m.SetData("42", "feedface", "blob", [&c] { ++c.success; }); },
            "SetDataByServer data error:", "::" },
        { "coin credits", "/api/getcoin",
            [](HttpDataManager& m, Calls& c) {
                m.GetShopInfo("42", "feedface", [&c](int, int) { ++c.success; });
            },
            "GetShopCoinByServer data error:", "::" },
        { "goods list", "/api/listcoin",
            [](HttpDataManager& m, Calls& c) {
                m.GetShopList(
                    "42", "feedface", [&c](const std::optional<std::vector<shopdetail>>&) { ++c.success; });
            },
            "GetShopListByServer data error:", "::" },
    };
}

TEST_F(HttpDataManagerTest, LoginAndUploadWaitHalfASecondAfterTheReplyOthersDoNot)
{
    SignIn();
    server->Answer("/api/login",
        R"({"code":200,"msg":"login success","userid":42,"token":"t","email":"a@b.co","config":""})");
    server->Answer("/api/register", R"({"code":200,"msg":"ok","userid":43,"email":"a@b.co","token":"t"})");
    server->Answer("/api/putconfig", R"({"code":200,"msg":"ok"})");
    server->Answer("/api/getcoin", R"({"code":200,"msg":"ok","coin":0,"gem":0,"uptime":1})");
    server->Answer("/api/listcoin", R"({"code":200,"msg":"ok","data":[]})");
    struct Expect {
        const char* path;
        bool delayed;
    };
    // Paired by index with Routines(), so the two lists must keep the same order and length.
    const Expect expects[] = { { "/api/login", true }, { "/api/register", false }, { "/api/putconfig", true },
        { "/api/getcoin", false }, { "/api/listcoin", false } };
    auto routines = Routines();
    for (size_t i = 0; i < routines.size(); ++i) {
        SCOPED_TRACE(routines[i].name);
        Calls calls;
        float calledAt = -1;
        int64_t calledFrame = -1;
        routines[i].start(*manager, calls);
        // At 60 frames a second this allows two seconds, far more than the half-second delay, and
        // stops a missing callback from looping forever.
        for (int frame = 0; frame < 120 && calls.success == 0; ++frame) {
            Tick();
            if (calls.success) {
                calledAt = Time::realtimeSinceStartup();
                calledFrame = Time::frameCount();
            }
        }
        ASSERT_EQ(calls.success, 1);
        // The goods list is also fetched once by itself, 1 s after the client started.
        ASSERT_GE(server->Count(expects[i].path), 1u);
        // Searched from the back to find the latest request for this path, since the manager's own
        // goods list fetch may have been recorded earlier. Dereferencing is valid because the
        // count above has shown at least one match.
        const auto& answered = *std::find_if(server->seen.rbegin(), server->seen.rend(),
            [&](const auto& s) { return OnlineTest::FakeServer::PathOf(s.request.url) == expects[i].path; });
        if (expects[i].delayed) {
            // The lower bound allows only for float rounding. The upper one allows two and a half
            // frames, about 0.042 s, so a half-second delay must end between roughly 0.4999 and
            // 0.5417 s after the reply.
            EXPECT_GE(calledAt - answered.answeredAt, HttpDataManager::SuccessDelay - 1e-4f);
            EXPECT_LT(calledAt - answered.answeredAt, HttpDataManager::SuccessDelay + 2.5f / 60);
        } else {
            EXPECT_EQ(calledFrame, answered.frame) << "the callback runs in the frame of the reply";
        }
    }
    EXPECT_TRUE(Log::Contains("UserLoginByServer success! ,msg:login success,code:200"));
    EXPECT_TRUE(Log::Contains("UserRegisterByServer success! ,msg:ok,code:200"));
    EXPECT_TRUE(Log::Contains("GetShopCoinByServer success! ,msg:ok,code:200"));
    EXPECT_TRUE(Log::Contains("GetShopListByServer success! , Count:0"));
}

TEST_F(HttpDataManagerTest, ErrorCodesShowCodeAndMessageAndNeverComplete)
{
    SignIn();
    for (const auto& routine : Routines()) {
        SCOPED_TRACE(routine.name);
        // Leaves an answer only for the routine under test, so nothing set for the previous one
        // can take part.
        server->answers.clear();
        server->Answer(routine.path, R"({"code":500,"msg":"x"})", 500);
        // Cleared for each routine; otherwise the "500x" of the one before would satisfy the
        // check.
        alert->text->text.clear();
        Calls calls;
        routine.start(*manager, calls);
        // 90 frames are 1.5 s, well past the success delay, so a success wrongly scheduled for
        // later would still be counted.
        Tick(90);
        // The alert is the code followed directly by the message: 500 and "x" give "500x".
        EXPECT_EQ(alert->text->text, "500x");
        EXPECT_EQ(calls.success, 0);
        const bool reportsErrors
            = std::string(routine.name) == "login" || std::string(routine.name) == "register";
        EXPECT_EQ(calls.error, reportsErrors ? 1 : 0);
        // The error callback gets the server's message alone, without the code that the alert puts
        // in front.
        EXPECT_EQ(calls.errorMsg, reportsErrors ? "x" : "");
    }
}

TEST_F(HttpDataManagerTest, UnreadableRepliesLogTheDataErrorAndCallNothing)
{
    SignIn();
    struct Reply {
        const char* name;
        MemoryHttpClient::Answer answer;
        // The reason expected between prefix and separator: the transport's error text if there is
        // one, otherwise "HTTP 502" for a failed status, and nothing for a 200 whose body cannot
        // be used.
        std::string shown;
    };
    // Must be longer than LoggedReplyLength, or the check that the log cuts replies would prove
    // nothing.
    const std::string longReply(300, 'z');
    const Reply replies[] = {
        { "empty body after a transport error", { 0, "", "Could not connect to server" },
            "Could not connect to server" },
        { "not JSON", { 502, "<html>Bad gateway</html>", "" }, "HTTP 502" },
        { "a JSON list", { 200, "[1,2]", "" }, "" },
        { "code of the wrong type", { 200, R"({"code":"200","msg":"ok"})", "" }, "" },
        { "no code", { 200, R"({"msg":"ok"})", "" }, "" },
        { "long reply", { 200, longReply, "" }, "" },
    };
    for (const auto& routine : Routines()) {
        for (const auto& reply : replies) {
            SCOPED_TRACE(std::string(routine.name) + ": " + reply.name);
            server->answers[routine.path] = reply.answer;
            // Log and alert are emptied for each pair, so a line from an earlier reply cannot pass
            // for this one.
            Log::ClearLines();
            alert->text->text.clear();
            Calls calls;
            routine.start(*manager, calls);
            Tick(60);
            // Even login and register stay silent here. An unreadable reply reaches neither
            // callback, unlike a well-formed error code, which reaches the error callback.
            EXPECT_EQ(calls.success + calls.error, 0);
            EXPECT_EQ(alert->text->text, "");
            // Cuts the expected body the way the log does. substr stops at the end of the string,
            // so the short replies are compared whole.
            const std::string body = reply.answer.body.substr(0, HttpDataManager::LoggedReplyLength);
            EXPECT_TRUE(
                Log::Contains(std::string(routine.dataErrorPrefix) + reply.shown + routine.separator + body))
                << (Log::Lines().empty() ? "" : Log::Lines().back());
            // One character more than the limit: if any line held this run of 'z', the reply would
            // have been logged past its cap.
            EXPECT_FALSE(Log::Contains(longReply.substr(0, HttpDataManager::LoggedReplyLength + 1)));
        }
    }
}

TEST_F(HttpDataManagerTest, RepliesWithATokenAreNeverLogged)
{
    // A login answer that fails to parse still carries a live token; it must not reach the log.
    server->Answer("/api/login", R"({"code":"200","token":"0123456789abcdef","config":""})");
    Calls calls;
    // The temporary vector is gone after this statement, which is fine because the callbacks refer
    // to calls and not to the routine entry.
    Routines()[0].start(*manager, calls);
    Tick(60);
    // The code is a string instead of a number, so the reply takes the data error path. The third
    // colon ends the prefix and the other two are the separator; the body that follows for other
    // routines is left out here.
    EXPECT_TRUE(Log::Contains("UserLoginByServer data error:::"));
    EXPECT_FALSE(Log::Contains("0123456789abcdef"));
    EXPECT_FALSE(Log::Contains("pw")) << "the password of the form is never logged";
}

TEST_F(HttpDataManagerTest, FormsCarryTheirFieldsInOrder)
{
    SignIn();
    // Empty callbacks are enough, as only the requests sent are examined.
    manager->UserLogin("a@b.co", "pw", {}, {});
    manager->SetData("42", "feedface", "blob", {});
    Tick();
    ASSERT_EQ(server->seen.size(), 2u);
    // Requests are recorded in the order they were sent, so the login comes first and the upload
    // second.
    const HttpRequest& login = server->seen[0].request;
    EXPECT_EQ(login.method, "POST");
    EXPECT_EQ(login.url, "https://accounts.runedeep.test/api/login");
    ASSERT_EQ(login.form.size(), 2u);
    EXPECT_EQ(login.form[0], (std::pair<std::string, std::string> { "email", "a@b.co" }));
    EXPECT_EQ(login.form[1], (std::pair<std::string, std::string> { "passwd", "pw" }));
    const HttpRequest& upload = server->seen[1].request;
    ASSERT_EQ(upload.form.size(), 3u);
    EXPECT_EQ(upload.form[0].first, "userid");
    EXPECT_EQ(upload.form[1].first, "token");
    EXPECT_EQ(upload.form[2], (std::pair<std::string, std::string> { "config", "blob" }));
}

TEST_F(HttpDataManagerTest, UptimeIsTheWallClockInMilliseconds)
{
    SignIn();
    // 2024-03-01 00:00:00 UTC, the first instant of that day.
    const std::chrono::system_clock::time_point midnight { std::chrono::seconds { 1709251200 } };
    // Set before the call, because the time stamp is taken while the request is built, and cleared
    // at the end so the fixed instant does not carry over into later tests.
    Time::SetWallClock([midnight] { return midnight; });
    manager->GetShopInfo("42", "feedface", {});
    Tick();
    const HttpRequest* sent = server->Last("/api/getcoin");
    ASSERT_NE(sent, nullptr);
    // 1709251200 seconds times 1000 gives 1709251200000. The value needs 64 bits, as it is far
    // beyond the range of a 32-bit integer.
    EXPECT_EQ(Field(*sent, "uptime"), "1709251200000");
    Time::SetWallClock({});
}

TEST_F(HttpDataManagerTest, EntryPointsWithoutAnIdSendNothing)
{
    // Nobody is signed in here. The first two calls pass "42" and are still refused, so for them
    // the ID in the model decides and not the argument; the last passes an empty ID itself.
    const std::function<void()> calls[] = {
        [this] { manager->SetData("42", "t", "blob", {}); },
        [this] { manager->GetShopInfo("42", "t", {}); },
        [this] { manager->GetShopList("", "t", {}); },
    };
    for (const auto& call : calls) {
        // Cleared before each call, so every entry point has to log the error itself.
        Log::ClearLines();
        call();
        Tick();
        EXPECT_TRUE(Log::Contains("ID Error! It's empty."));
    }
    EXPECT_TRUE(server->seen.empty());
}

TEST_F(HttpDataManagerTest, OnlyHttpsOrLoopbackAddressesAreUsed)
{
    struct Case {
        const char* base;
        bool ok;
    };
    const Case cases[] = {
        { "https://accounts.runedeep.test", true },
        { "HTTPS://Accounts.Runedeep.Test/", true },
        { "http://127.0.0.1:8080", true },
        { "http://localhost:9000/", true },
        { "http://[::1]:9000", true },
        { "http://accounts.runedeep.test", false },
        { "http://127.0.0.1.evil.test", false },
        { "http://127.0.0.1@evil.test", false },
        { "http://10.0.0.1", false },
        { "ftp://127.0.0.1", false },
        { "accounts.runedeep.test", false },
        { "https://", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base);
        std::string why;
        EXPECT_EQ(HttpDataManager::IsAcceptableBase(c.base, why), c.ok) << why;
        // The reason is filled in exactly when the address is refused, so callers can show it
        // without a second check.
        EXPECT_EQ(why.empty(), c.ok);
    }
    // Changed after the manager has started: the address is checked when a request is made, not
    // just once at start-up.
    Settings::Current().serverUrl = "http://accounts.runedeep.test";
    manager->UserLogin("a@b.co", "pw", {}, {});
    Tick();
    EXPECT_TRUE(server->seen.empty());
    EXPECT_TRUE(
        Log::Contains("HttpDataManager: refusing the server address 'http://accounts.runedeep.test'"));
}

TEST_F(HttpDataManagerTest, DestroyedWithARequestInFlightRunsNoCallback)
{
    SignIn();
    server->Answer("/api/register", R"({"code":200,"msg":"ok","userid":43,"email":"a@b.co","token":"t"})");
    // Keeps the reply back until Release, so the object is destroyed while its request is still
    // open.
    server->client->hold = true;
    Calls calls;
    Routines()[1].start(*manager, calls);
    Destroy(manager->gameObject());
    Tick();
    EXPECT_EQ(HttpDataManager::instance, nullptr);
    server->client->Release();
    // Register has no success delay, so five frames are ample for a callback that wrongly survived
    // its object.
    Tick(5);
    EXPECT_EQ(calls.success, 0);
}

TEST_F(HttpDataManagerTest, OneInstanceAndTheGoodsListAfterOneSecond)
{
    HttpDataManager* second = GameObject::Create("Second")->AddComponent<HttpDataManager>();
    EXPECT_EQ(HttpDataManager::instance, manager) << "a second object does not replace the first";
    Destroy(second->gameObject());
    Tick();
    // Destroying the duplicate must not clear the instance pointer, which still belongs to the
    // first object.
    EXPECT_EQ(HttpDataManager::instance, manager);

    // A fresh client on a signed-in account fetches the list once, 1 s of game time after it starts.
    Destroy(manager->gameObject());
    Tick();
    SignIn();
    server->Answer("/api/listcoin",
        R"({"code":200,"msg":"ok","data":[{"goodsid":1,"coin":"12000","image":"coin_small.png","price":199,"type":"coin"}]})");
    GameObject::Create("Fresh")->AddComponent<HttpDataManager>();
    Tick();
    // Taken after the first frame, in which the new component starts; the two-frame tolerance
    // below covers the rounding to whole frames.
    const float started = Time::time();
    TickUntil([this] { return server->Count("/api/listcoin") > 0; }, 3);
    EXPECT_NEAR(Time::time() - started, HttpDataManager::GoodsListDelay, 2.f / 60);
    // Five more seconds of frames would reveal a fetch that repeats.
    Tick(300);
    EXPECT_EQ(server->Count("/api/listcoin"), 1u);
    ASSERT_EQ(PlayerDataModel::shopList.size(), 1u);
    EXPECT_EQ(PlayerDataModel::shopList[0].image, "coin_small.png");
}

}

TEST(ServerAnswer, PrintableTextForTheLog)
{
    struct Case {
        const char* name;
        // A std::string rather than a C string, because one case contains a NUL byte in the
        // middle.
        std::string text;
        // Counted in bytes; the "..." that marks a cut comes on top of it.
        size_t cap;
        std::string shown;
    };
    // The literals are split where a letter such as 'b' would otherwise be read as part of the hex
    // escape before it, and the length 7 keeps the NUL. For the cuts: in "abc€def" with a cap of 5
    // the euro sign takes bytes 4 to 6, so it is dropped whole and "abc..." remains; in "abcd\n"
    // with a cap of 4 the escape for the line break no longer fits.
    const Case cases[] = {
        { "plain text stays", "{\"code\":500,\"msg\":\"x\"}", 200, "{\"code\":500,\"msg\":\"x\"}" },
        { "international text stays", "j\xc3\xb6rg \xe2\x82\xac", 200, "j\xc3\xb6rg \xe2\x82\xac" },
        { "line breaks and tabs are escaped", "a\nb\rc\td", 200, "a\\nb\\rc\\td" },
        { "other controls are escaped",
            std::string("a\x01"
                        "b\x7f"
                        "c\x00"
                        "d",
                7),
            200, "a\\x01b\\x7fc\\x00d" },
        { "C1 controls are escaped",
            "a\xc2\x85"
            "b",
            200, "a\\u0085b" },
        { "bytes that are not UTF-8 become U+FFFD",
            "a\xff\xc3"
            "b",
            200,
            "a\xef\xbf\xbd\xef\xbf\xbd"
            "b" },
        { "long text is cut and marked", std::string(300, 'z'), 200, std::string(200, 'z') + "..." },
        { "a cut never splits a character",
            "abc\xe2\x82\xac"
            "def",
            5, "abc..." },
        { "an escape at the cap is not cut into the next", "abcd\n", 4, "abcd..." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ServerAnswer::Printable(c.text, c.cap), c.shown);
    }
}

TEST_F(HttpDataManagerTest, ServerTextIsLoggedOnlyAsPrintableText)
{
    SignIn();
    // A reply with a line break, a terminal escape and a byte that is not UTF-8.
    server->Answer("/api/listcoin", std::string("oops\n\x1b[2J\xff"), 502);
    // Only lines written from here on are checked, so messages from the set-up play no part.
    Log::ClearLines();
    manager->GetShopList("42", "t", {});
    Tick(60);
    EXPECT_TRUE(Log::Contains("GetShopListByServer data error:HTTP 502::oops\\n\\x1b[2J\xef\xbf\xbd"))
        << (Log::Lines().empty() ? "" : Log::Lines().back());
    // Goes through the whole log and not just the data error line, so the raw escape byte may not
    // appear by another route either.
    for (const auto& line : Log::Lines())
        EXPECT_EQ(line.find('\x1b'), std::string::npos) << line;
}
