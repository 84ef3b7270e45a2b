// What a hostile or unlucky client does to the server: credits beyond the game's integers and
// answers lost on the way, addresses cut by NUL bytes or disguised by invisible characters,
// guesses in parallel, registration floods, sign-out, and the public face of /metrics.
#include "ServerCrypto.h"
#include "SqlConnection.h"
#include "TestServer.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <climits>
#include <thread>

namespace {

// Fixture for tests that run once per database backend, named by the string parameter. The server
// is not built in SetUp because several tests need their own limits, so a test has to call Start
// before any helper below, each of which uses the server.
class HostileClients : public ::testing::TestWithParam<std::string> {
protected:
    // Takes the configuration by value and moves it on. A test that later reads limits from its
    // own config object passes a copy and keeps the original.
    void Start(ServerConfig config = TestServer::CheapConfig())
    {
        server = std::make_unique<TestServer>(GetParam(), std::move(config));
    }
    // Runs after the test body has returned, so threads, second instances and other locals of the
    // test are gone before the server is destroyed.
    void TearDown() override { server.reset(); }

    // The receipt has three forms: nullopt leaves the field out (a client that does not confirm),
    // an empty string says the client confirms but holds no receipt yet, and a value confirms that
    // batch. The difference between absent and empty is what many tests here turn on.
    HttpAnswer GetCoin(
        const std::string& id, const std::string& token, const std::optional<std::string>& receipt)
    {
        Fields fields { { "userid", id }, { "token", token }, { "uptime", "1700000000000" } };
        if (receipt)
            fields.emplace_back("receipt", *receipt);
        return server->Post("/api/getcoin", fields);
    }
    // Tests that count failures per address pass a different peer with each call, so that the
    // refusal they see comes from the address and not from one busy peer.
    HttpAnswer Login(
        const std::string& email, const std::string& passwd, const std::string& peer = "10.0.0.1")
    {
        return server->Post("/api/login", { { "email", email }, { "passwd", passwd } }, peer);
    }
    // Returns the plain answer, so that a test can look at a refusal. The server's own Register is
    // used where a test needs the id and token of the new account.
    HttpAnswer Register(const std::string& email, const std::string& peer)
    {
        return server->Post("/api/register", { { "email", email }, { "passwd", "password1" } }, peer);
    }

    // Null until Start has run.
    std::unique_ptr<TestServer> server;
};

// What a getcoin answered: coin, gem and the receipt ("<none>" when the answer has none).
struct Handed {
    int64_t coin { 0 };
    int64_t gem { 0 };
    std::string receipt {};
    bool operator==(const Handed&) const = default;
};

// Uses EXPECT because googletest's ASSERT macros cannot be used in a function that returns a
// value. A missing coin or gem becomes -1, which no test expects, so it is not mistaken for a zero
// amount.
Handed HandedBy(const HttpAnswer& a)
{
    EXPECT_EQ(a.status, 200) << a.body;
    if (!a.json.is_object())
        return {};
    return Handed { a.json.value("coin", int64_t { -1 }), a.json.value("gem", int64_t { -1 }),
        a.json.contains("receipt") ? a.json["receipt"].get<std::string>() : "<none>" };
}

TEST_P(HostileClients, CreditAmountsAreCheckedWhenAdded)
{
    Start();
    const auto [id, token] = server->Register("amounts@example.com");
    struct Case {
        const char* name;
        int64_t coin;
        int64_t gem;
        bool accepted;
    };
    // INT32_MAX is widened to 64 bits before 1 is added, giving 2147483648. Plain int arithmetic
    // would overflow, which is undefined.
    const Case cases[] = {
        { "the largest 32-bit amount", INT32_MAX, 0, true },
        { "one more coin", int64_t { INT32_MAX } + 1, 0, false },
        { "one more gem", 0, int64_t { INT32_MAX } + 1, false },
        { "the 64-bit limit", INT64_MAX, 0, false },
        { "a debt", -1, 0, false },
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own source, "amount:0", "amount:1" and so on, so no outcome can
        // depend on a source that was used before.
        const std::string source = "amount:" + std::to_string(n++);
        if (c.accepted)
            EXPECT_TRUE(server->Store().AddCredit(std::stoll(id), c.coin, c.gem, source, server->now));
        else
            EXPECT_THROW(server->Store().AddCredit(std::stoll(id), c.coin, c.gem, source, server->now),
                std::out_of_range);
    }
    // The total must be the one accepted credit. This shows that the refused ones left nothing
    // behind: a stored debt of -1, for example, would have brought the sum down to 2147483646.
    EXPECT_EQ(HandedBy(GetCoin(id, token, std::nullopt)), (Handed { INT32_MAX, 0, "<none>" }));
}

TEST_P(HostileClients, AnswersNeverExceedTheGamesIntegers)
{
    Start();
    struct Case {
        const char* name;
        std::optional<std::string> receipt;
    };
    const Case modes[]
        = { { "a client that does not confirm", std::nullopt }, { "a client that confirms", "" } };
    // The counter serves both the addresses and the credit sources, and rises once per credit. The
    // first mode uses large0 with large:0 and large:1, the second large2 with large:2 and large:3,
    // so nothing is repeated.
    int n = 0;
    for (const auto& mode : modes) {
        SCOPED_TRACE(mode.name);
        const auto [id, token] = server->Register("large" + std::to_string(n) + "@example.com");
        for (int i = 0; i < 2; ++i)
            server->Store().AddCredit(
                std::stoll(id), 1'500'000'000, 7, "large:" + std::to_string(n++), server->now);
        // Two support credits of 1.5 billion: one answer each, nothing lost, nothing above 2^31-1.
        std::optional<std::string> receipt = mode.receipt;
        // Kept in 64 bits because the expected total of 3000000000 does not fit in 32.
        int64_t coin = 0;
        // Two calls fetch one credit each, since 1.5 + 1.5 billion would pass 2147483647. The
        // third has to find nothing, which shows that neither credit is handed out twice.
        for (int call = 0; call < 3; ++call) {
            const Handed h = HandedBy(GetCoin(id, token, receipt));
            EXPECT_LE(h.coin, INT32_MAX);
            EXPECT_EQ(h.coin, call < 2 ? 1'500'000'000 : 0) << "call " << call;
            coin += h.coin;
            // A confirming client sends "" first, then the receipt of the answer before, so its
            // second call collects the first batch and its third collects the second. The other
            // client stays at nullopt.
            if (receipt)
                receipt = h.receipt;
        }
        EXPECT_EQ(coin, 3'000'000'000);
    }
}

// Follows one account through a fixed order of calls. Each expectation depends on the batches left
// by the calls before it, so the steps cannot be reordered.
TEST_P(HostileClients, ALostAnswerLosesNothingAndCreditsAreTakenOnce)
{
    Start();
    const auto [id, token] = server->Register("lost@example.com");
    const int64_t user = std::stoll(id);
    server->Store().AddCredit(user, 100, 2, "lost:1", server->now);
    const Handed first = HandedBy(GetCoin(id, token, ""));
    ASSERT_EQ(first.coin, 100);
    ASSERT_FALSE(first.receipt.empty());
    struct Step {
        const char* name;
        std::string confirm;
        Handed handed;
    };
    // The answer of the first call was lost: the client still holds no receipt.
    server->Store().AddCredit(user, 5, 0, "lost:2", server->now);
    // The newer 5 coins must not be merged into the batch on offer: the answer is 100 and 2 under
    // the old receipt, not 105. Otherwise a client that did receive the first answer could not
    // tell what the receipt stands for.
    const Handed again = HandedBy(GetCoin(id, token, ""));
    EXPECT_EQ(again, first) << "the same batch comes again, under its receipt, before anything newer";
    const Handed next = HandedBy(GetCoin(id, token, first.receipt));
    EXPECT_EQ(next.coin, 5);
    // Receipts are compared as numbers, because as text "10" would sort before "9".
    EXPECT_GT(std::stoll(next.receipt), std::stoll(first.receipt));
    const Step steps[] = {
        { "an old receipt offers the newest batch still waiting", first.receipt, next },
        { "confirming it leaves nothing", next.receipt, Handed { 0, 0, "" } },
        { "confirming again changes nothing", next.receipt, Handed { 0, 0, "" } },
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(HandedBy(GetCoin(id, token, s.confirm)), s.handed);
    }
    // Confirmed credits are collected: a client that does not confirm finds nothing either.
    EXPECT_EQ(HandedBy(GetCoin(id, token, std::nullopt)), (Handed { 0, 0, "<none>" }));
    // A receipt has to be a number as a whole. Reading just the leading digits would take this one
    // as 12.
    EXPECT_EQ(
        server->Post("/api/getcoin", { { "userid", id }, { "token", token }, { "receipt", "12x" } }).status,
        400);
}

TEST_P(HostileClients, ABatchWaitingForItsReceiptIsOnlyTheConfirmingClients)
{
    Start();
    const auto [id, token] = server->Register("mixed@example.com");
    server->Store().AddCredit(std::stoll(id), 40, 0, "mixed:1", server->now);
    const Handed offered = HandedBy(GetCoin(id, token, ""));
    ASSERT_EQ(offered.coin, 40);
    struct Step {
        const char* name;
        std::optional<std::string> receipt;
        Handed handed;
    };
    // The order matters. The call without a receipt comes first to show that it neither takes nor
    // drops the waiting batch, then the same batch must come back under the same receipt before it
    // is collected.
    const Step steps[] = {
        { "a client that does not confirm finds nothing to take", std::nullopt, Handed { 0, 0, "<none>" } },
        { "the batch is still offered to one that does", "", offered },
        { "and collected by its receipt", offered.receipt, Handed { 0, 0, "" } },
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(HandedBy(GetCoin(id, token, s.receipt)), s.handed);
    }
}

TEST_P(HostileClients, ParallelConfirmingCallsHandOutOneBatch)
{
    Start();
    const auto [id, token] = server->Register("parallel@example.com");
    for (int i = 0; i < 20; ++i)
        server->Store().AddCredit(std::stoll(id), 10, 1, "parallel:" + std::to_string(i), server->now);
    constexpr int kCalls = 12;
    // Sized before the threads start, so each one writes its own element and no lock is needed.
    // The expected batch is all 20 credits together: 20 x 10 = 200 coins and 20 x 1 = 20 gems.
    std::vector<Handed> handed(kCalls);
    std::vector<std::thread> callers;
    for (int i = 0; i < kCalls; ++i)
        callers.emplace_back(
            [&, i, id = id, token = token] { handed[i] = HandedBy(GetCoin(id, token, "")); });
    for (auto& t : callers)
        t.join();
    // Every caller saw the one batch under one receipt: a profile takes it once, by its receipt.
    for (const auto& h : handed)
        EXPECT_EQ(h, (Handed { 200, 20, handed[0].receipt }));
    // One confirmation settles the batch for all twelve callers. Had a call formed a second batch,
    // coins would still be waiting here.
    EXPECT_EQ(HandedBy(GetCoin(id, token, handed[0].receipt)), (Handed { 0, 0, "" }));
}

TEST_P(HostileClients, AddressesCannotBeCutOrDisguised)
{
    Start();
    server->Register("victim@example.com", "the right one");
    server->Register("strasse@example.com");
    server->Register("kate@example.com");
    // Locks the address with wrong passwords from different peers. The cases below rely on that
    // lock, hence the ASSERT that follows.
    for (int i = 0; i < TestServer::CheapConfig().maxFailuresPerAddress; ++i)
        Login("victim@example.com", "wrong", "10.4.0." + std::to_string(i));
    ASSERT_EQ(Login("victim@example.com", "the right one", "10.4.1.1").status, 429);
    struct Case {
        const char* name;
        const char* route;
        std::string email;
        // 400 means the address is refused as malformed, 409 that it folds to one already
        // registered, and 429 that it folds to the locked one.
        int status;
    };
    // Strings holding a NUL are built with an explicit length, since a plain literal would end
    // there: 18 characters, the NUL and "zz" make 21. Some literals are split because a hex escape
    // swallows the hex digits after it, so "\xaa" followed directly by "ate" would be read as a
    // longer escape.
    const Case cases[] = {
        { "NUL after a locked address", "/api/login", std::string("victim@example.com\0zz", 21), 400 },
        { "NUL in a new address", "/api/register", std::string("new@example.com\0", 16), 400 },
        { "address not UTF-8", "/api/login", "victim\xff@example.com", 400 },
        { "zero-width space", "/api/register", "vic\xe2\x80\x8btim@example.com", 400 },
        { "zero-width joiner", "/api/login", "victim\xe2\x80\x8d@example.com", 400 },
        { "byte order mark", "/api/register", "\xef\xbb\xbfvictim@example.com", 400 },
        { "right-to-left override", "/api/register", "victim\xe2\x80\xae@example.com", 400 },
        { "control character", "/api/register", "vic\x07tim@example.com", 400 },
        { "full-width look-alike", "/api/register", "\xef\xbd\x96ictim@example.com", 409 },
        { "Kelvin sign for k", "/api/register",
            "\xe2\x84\xaa"
            "ate@example.com",
            409 },
        { "upper-case non-ASCII", "/api/register", "STRASSE@EXAMPLE.COM", 409 },
        { "sharp s folds to ss", "/api/register",
            "stra\xc3\x9f"
            "e@example.com",
            409 },
        { "a locked address in full-width letters", "/api/login", "\xef\xbd\x96ictim@example.com", 429 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The password sent is the victim's real one, so a disguised address that slipped past the
        // checks at sign-in would show up as a success instead of hiding behind a wrong password.
        const HttpAnswer a
            = server->Post(c.route, { { "email", c.email }, { "passwd", "the right one" } }, "10.4.2.1");
        EXPECT_EQ(a.status, c.status) << a.body;
        EXPECT_EQ(a.json.value("code", 0), c.status);
    }
    EXPECT_EQ(Login("victim@example.com", "the right one", "10.4.1.2").status, 429) << "still locked";
    // Below the routes too: the database sees every byte of a parameter, so a NUL can only
    // fail a statement (PostgreSQL refuses it in text), never cut it to another address.
    const std::string cut("victim@example.com\0zz", 21);
    // Stays empty when the statement throws, so a failed statement and a search without a match
    // pass the same check. Finding the victim's record is what fails it.
    std::optional<UserRecord> found;
    try {
        found = server->Store().FindUserByEmail(cut);
    } catch (const SqlError&) {
    }
    EXPECT_FALSE(found);
}

TEST_P(HostileClients, ParallelGuessesAreCountedBeforeTheHash)
{
    ServerConfig config = TestServer::CheapConfig();
    // A hash slow enough that all guesses are in flight together, and room for all of them.
    config.argonMemLimitKiB = 4 * 1024;
    config.argonMaxParallel = 8;
    Start(config);
    server->Register("target@example.com", "the right one");
    // More guesses than the limit allows, all sent at once. If failures were counted after
    // hashing, guesses already in flight would get past the limit.
    constexpr int kGuesses = 40;
    std::vector<int> status(kGuesses);
    std::vector<std::thread> guessers;
    for (int i = 0; i < kGuesses; ++i)
        guessers.emplace_back([&, i] {
            status[i]
                = Login("target@example.com", "guess" + std::to_string(i), "10.5.0." + std::to_string(i))
                      .status;
        });
    for (auto& t : guessers)
        t.join();
    // A 401 means the password was really checked, a 429 that the guess was turned away first.
    const auto checked = std::count(status.begin(), status.end(), 401);
    EXPECT_EQ(checked, config.maxFailuresPerAddress) << "guesses checked against the password";
    // With the line above, this accounts for all 40 answers, so no other status, such as a server
    // error, can go unnoticed.
    EXPECT_EQ(std::count(status.begin(), status.end(), 429), kGuesses - checked);
    EXPECT_EQ(Login("target@example.com", "the right one", "10.5.1.1").status, 429);
}

TEST_P(HostileClients, RegistrationFloodStopsAtTheLimit)
{
    ServerConfig config = TestServer::CheapConfig();
    config.maxRegistrationsPerPeer = 3;
    config.maxRegistrationsInAll = 5;
    Start(config);
    server->Register("existing@example.com", "the right one");
    std::vector<int> flood;
    for (int i = 0; i < 6; ++i)
        flood.push_back(Register("flood" + std::to_string(i) + "@example.com", "203.0.113.9").status);
    // Compares the answers in order: the limit per peer lets three through and then refuses each
    // further one.
    EXPECT_EQ(flood, (std::vector<int> { 200, 200, 200, 429, 429, 429 }));
    const HttpAnswer refused = Register("flood9@example.com", "203.0.113.9");
    EXPECT_EQ(refused.json["code"], 429);
    EXPECT_FALSE(server->Store().FindUserByEmail("flood9@example.com"));
    // Sign-ins are not registrations: the flooding peer and everyone else still sign in.
    EXPECT_EQ(Login("existing@example.com", "the right one", "203.0.113.9").status, 200);
    EXPECT_EQ(Login("existing@example.com", "the right one", "198.51.100.1").status, 200);
    // Another peer may register until the limit of all peers together is reached (the test's
    // own registration and the flood's three count).
    EXPECT_EQ(Register("other@example.com", "198.51.100.2").status, 200);
    // The total now stands at 1 + 3 + 1 = 5, the limit for all peers. The four refused attempts
    // are not part of it, or the registration just above would have failed as well.
    EXPECT_EQ(Register("another@example.com", "198.51.100.3").status, 429);
    // Moving the clock by exactly one window is enough to free both limits.
    server->Advance(config.registrationWindowSeconds);
    EXPECT_EQ(Register("later@example.com", "203.0.113.9").status, 200);
}

// A stolen token is not enough to take an account over: guessing its password through the
// change route meets the sign-in limits of the account's address, and new addresses made
// through it meet the registration limits.
TEST_P(HostileClients, AccountChangesMeetTheSignInAndRegistrationLimits)
{
    ServerConfig config = TestServer::CheapConfig();
    config.maxRegistrationsPerPeer = 3;
    Start(config);
    const auto [id, token] = server->Register("owner@example.com", "the right one");
    // Sends a valid id and token each time, so the outcome depends on the password, the new
    // address and the peer.
    auto change = [&, id = id, token = token](
                      const std::string& passwd, const std::string& email, const std::string& peer) {
        return server->Post("/api/changeaccount",
            { { "userid", id }, { "token", token }, { "passwd", passwd }, { "email", email },
                { "newpasswd", "attacker's own" } },
            peer);
    };
    for (int i = 0; i < config.maxFailuresPerAddress; ++i)
        EXPECT_EQ(
            change("guess" + std::to_string(i), "thief@example.com", "10.6.0." + std::to_string(i)).status,
            401);
    // Even the right password is refused now, so the answer does not reveal that the guess was
    // correct.
    EXPECT_EQ(change("the right one", "thief@example.com", "10.6.1.1").status, 429);
    EXPECT_EQ(Login("owner@example.com", "the right one", "10.6.1.2").status, 429)
        << "the address is locked for sign-ins as well";
    EXPECT_FALSE(server->Store().FindUserByEmail("thief@example.com"));
    server->Advance(config.lockoutSeconds);

    // The peer has used two of its three new addresses; the third comes from the change, the
    // fourth is refused.
    EXPECT_EQ(Register("second@example.com", "203.0.113.5").status, 200);
    EXPECT_EQ(Register("third@example.com", "203.0.113.5").status, 200);
    // This registration does not count against 203.0.113.5. If it did, the first move below would
    // be that peer's fourth new address and be refused.
    const auto [otherId, otherToken] = server->Register("mover@example.com", "mover's own");
    // The token is a parameter because a successful change answers with a new one, which the next
    // call has to use.
    auto move = [&, otherId = otherId](
                    const std::string& tokenNow, const std::string& passwd, const std::string& email) {
        return server->Post("/api/changeaccount",
            { { "userid", otherId }, { "token", tokenNow }, { "passwd", passwd }, { "email", email },
                { "newpasswd", "mover's next" } },
            "203.0.113.5");
    };
    const HttpAnswer first = move(otherToken, "mover's own", "moved@example.com");
    ASSERT_EQ(first.status, 200) << first.body;
    // Uses the token and password that are valid after the first move, so the registration limit
    // is the one reason left to refuse it.
    const HttpAnswer refused = move(first.json["token"], "mover's next", "moved-again@example.com");
    EXPECT_EQ(refused.status, 429) << refused.body;
    EXPECT_EQ(refused.json["code"], 429);
    EXPECT_TRUE(server->Store().FindUserByEmail("moved@example.com")) << "the refused change moved nothing";
}

TEST_P(HostileClients, SignOutEndsTheTokenEverywhere)
{
    Start();
    const auto [id, token] = server->Register("leaving@example.com");
    // A second session of the same account, used below to show that signing out ends one token and
    // not the others.
    const std::string second = Login("leaving@example.com", "password1").json["token"];
    // A second instance on the same database, which has the session in its memory.
    std::string error;
    auto otherStorage = Storage::Open(server->Config().db, server->Config(), error);
    ASSERT_TRUE(otherStorage) << error;
    Metrics otherMetrics;
    // Shares the test server's configuration and clock, so Advance moves time for both instances.
    // Storage and metrics are declared before the service and therefore outlive it.
    AccountService other(server->Config(), *otherStorage, GoodsCatalog {}, ServerPages {}, otherMetrics,
        [this] { return server->now.load(); });
    // A structured binding is captured through a copy of its own: clang 14 cannot capture one.
    const auto otherGetCoin = [&, userId = id](const std::string& t) {
        return other
            .Handle(ApiRequest {
                "POST", "/api/getcoin", {}, { { "userid", userId }, { "token", t } }, "10.0.0.1" })
            .status;
    };
    // This call makes the second instance load the session into its memory. Without it the last
    // case below would not test a remembered session.
    ASSERT_EQ(otherGetCoin(token), 200);

    const HttpAnswer out = server->Post("/api/logout", { { "userid", id }, { "token", token } });
    EXPECT_EQ(out.status, 200) << out.body;
    EXPECT_EQ(out.json["code"], 200);
    struct Case {
        const char* name;
        std::function<int()> call;
        int status;
    };
    // The cases run in order, and the one that moves the clock comes last so that the others are
    // judged at the time of the sign-out.
    const Case cases[] = {
        { "getcoin here", [&, id = id, token = token] { return GetCoin(id, token, std::nullopt).status; },
            401 },
        { "upload here",
            [&, id = id, token = token] {
                return server
                    ->Post("/api/putconfig", { { "userid", id }, { "token", token }, { "config", "AAAA" } })
                    .status;
            },
            401 },
        { "signing out again",
            [&, id = id, token = token] {
                return server->Post("/api/logout", { { "userid", id }, { "token", token } }).status;
            },
            401 },
        { "another session of the account", [&, id = id] { return GetCoin(id, second, std::nullopt).status; },
            200 },
        { "the other instance once its memory is old",
            [&, token = token] {
                // Turns milliseconds into seconds. The division rounds down, so one second is
                // added to land beyond the cache time: 1500 ms would give 1 + 1 = 2 seconds.
                server->Advance(server->Config().sessionCacheMs / 1000 + 1);
                return otherGetCoin(token);
            },
            401 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.call(), c.status);
    }
    // A made-up token is refused like one that has ended.
    EXPECT_EQ(
        server->Post("/api/logout", { { "userid", id }, { "token", std::string(64, 'a') } }).status, 401);
}

TEST_P(HostileClients, ShortIdleLifetimesKeepTokensInUseAlive)
{
    ServerConfig config = TestServer::CheapConfig();
    config.tokenIdleSeconds = 20;
    Start(config);
    const auto [id, token] = server->Register("brief@example.com");
    // Ten uses 15 seconds apart span 150 seconds, far beyond the idle time of 20. The token
    // survives only if its use keeps renewing it.
    for (int use = 0; use < 10; ++use) {
        server->Advance(15);
        ASSERT_EQ(GetCoin(id, token, std::nullopt).status, 200) << "use " << use;
    }
    // Exactly 20 idle seconds already end the token: the limit itself counts as expired.
    server->Advance(20);
    EXPECT_EQ(GetCoin(id, token, std::nullopt).status, 401);
}

TEST_P(HostileClients, MetricsAreNotPublicByDefault)
{
    ServerConfig config = TestServer::CheapConfig();
    // Takes the setting from a default ServerConfig, so the test checks the real default and not
    // what the cheap test configuration chooses.
    config.metricsEnabled = ServerConfig {}.metricsEnabled;
    // Port 0 lets the system pick a free port, which MetricsPort reports below.
    config.metricsListen = "127.0.0.1:0";
    Start(config);
    // One failed sign-in, so that the counter read below has a known value of 1.
    Login("nobody@example.com", "wrong");
    EXPECT_EQ(server->Get("/metrics").status, 404);
    httplib::Client local("127.0.0.1", server->MetricsPort());
    const auto metrics = local.Get("/metrics");
    // The client's result is empty when the request itself failed, so it has to be checked before
    // it is dereferenced.
    ASSERT_TRUE(metrics);
    EXPECT_EQ(metrics->status, 200);
    EXPECT_NE(metrics->body.find("runedeep_failed_logins_total 1"), std::string::npos) << metrics->body;
    const auto other = local.Get("/api/listcoin");
    ASSERT_TRUE(other);
    EXPECT_EQ(other->status, 404) << "the metrics listener serves nothing else";
    ServerConfig remote = config;
    remote.metricsListen = "0.0.0.0:9100";
    EXPECT_TRUE(remote.Validate()) << "a metrics listener off loopback is refused";
}

// Runs each test once per backend and uses the backend's name as the suffix of the test name.
// Googletest wants these suffixes unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Backends, HostileClients, ::testing::ValuesIn(TestServer::Backends()),
    [](const ::testing::TestParamInfo<std::string>& param) { return param.param; });

} // namespace
