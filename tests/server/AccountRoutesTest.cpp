// The routes the game uses, run against every storage backend the environment offers.
#include "ServerCrypto.h"
#include "TestServer.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <set>
#include <thread>

namespace {

// Sends requests to a test server and checks both the answer and, through its store, what was
// really kept. A test usually registers an account, takes the id and token it gets back, and
// passes them to the small route helpers of the fixture. Time is moved by advancing the server's
// clock, so expiry and lockout limits are tested to the second without waiting. The suite is
// parameterised by the storage backend's name, and each test runs once for every backend listed at
// the end.
class AccountRoutes : public ::testing::TestWithParam<std::string> {
protected:
    // Each test starts its own server, which the metrics test relies on when it expects counters
    // of exactly 1.
    void SetUp() override { server = std::make_unique<TestServer>(GetParam()); }
    void TearDown() override { server.reset(); }

    // The peer is the client address that the request claims; the lockout tests vary it to keep
    // the count per address apart from the count per peer.
    HttpAnswer Login(
        const std::string& email, const std::string& passwd, const std::string& peer = "10.0.0.1")
    {
        return server->Post("/api/login", { { "email", email }, { "passwd", passwd } }, peer);
    }
    HttpAnswer PutConfig(const std::string& id, const std::string& token, const std::string& copy)
    {
        return server->Post("/api/putconfig", { { "userid", id }, { "token", token }, { "config", copy } });
    }
    HttpAnswer GetCoin(const std::string& id, const std::string& token)
    {
        return server->Post(
            "/api/getcoin", { { "userid", id }, { "token", token }, { "uptime", "1700000000000" } });
    }
    HttpAnswer StartPayment(const std::string& id, const std::string& token, const std::string& goods = "1",
        const std::string& payment = "1")
    {
        return server->Get(
            "/api/payment?userid=" + id + "&token=" + token + "&goodsid=" + goods + "&paymentid=" + payment);
    }
    HttpAnswer ChangeAccount(const std::string& id, const std::string& token, const std::string& passwd,
        const std::string& email, const std::string& newPasswd, const std::string& peer = "10.0.0.1")
    {
        return server->Post("/api/changeaccount",
            { { "userid", id }, { "token", token }, { "passwd", passwd }, { "email", email },
                { "newpasswd", newPasswd } },
            peer);
    }
    // Takes everything after "ticket=", which is 7 characters long, up to the end, so the ticket
    // has to be the last parameter. A redirect without one gives an empty string, which the size
    // check in the ticket test would catch.
    static std::string TicketOf(const HttpAnswer& redirect)
    {
        const auto at = redirect.location.find("ticket=");
        return at == std::string::npos ? std::string() : redirect.location.substr(at + 7);
    }
    // std::stoll throws on text that is not a number, so this is for ids the server itself handed
    // out.
    int64_t UserId(const std::string& id) { return std::stoll(id); }

    std::unique_ptr<TestServer> server;
};

// Every error answer carries the same code in the body as in the status line, and a message.
void ExpectError(const HttpAnswer& a, int code)
{
    EXPECT_EQ(a.status, code) << a.body;
    // The lookups below need an object. The fatal check ends this helper but not the test that
    // called it, so a table of cases goes on to its next row.
    ASSERT_TRUE(a.json.is_object()) << a.body;
    EXPECT_EQ(a.json["code"], code);
    EXPECT_FALSE(a.json["msg"].get<std::string>().empty());
}

TEST_P(AccountRoutes, RegisterCases)
{
    // Registered before the table runs, because both duplicate cases need an account to collide
    // with.
    server->Register("taken@example.com");
    struct Case {
        const char* name;
        Fields fields;
        int code;
    };
    const std::string max(128, 'p');
    // The accepted rows use addresses of their own, so no row makes another one a duplicate. The
    // password limits are tested on both sides: 7 and 8 bytes, 128 and 129 bytes. Blanks around an
    // address are trimmed, while one inside it is refused.
    const Case cases[] = {
        { "plain address", { { "email", "new@example.com" }, { "passwd", "password1" } }, 200 },
        { "eight bytes is enough", { { "email", "eight@example.com" }, { "passwd", "12345678" } }, 200 },
        { "128 bytes is allowed", { { "email", "long@example.com" }, { "passwd", max } }, 200 },
        { "duplicate", { { "email", "taken@example.com" }, { "passwd", "password1" } }, 409 },
        { "duplicate in other case and blanks",
            { { "email", "  TAKEN@Example.COM \t" }, { "passwd", "password1" } }, 409 },
        { "no at sign", { { "email", "nobody.example.com" }, { "passwd", "password1" } }, 400 },
        { "no dot after the at sign", { { "email", "a@examplecom" }, { "passwd", "password1" } }, 400 },
        { "blank inside", { { "email", "a b@example.com" }, { "passwd", "password1" } }, 400 },
        { "two at signs", { { "email", "a@b@example.com" }, { "passwd", "password1" } }, 400 },
        { "empty address", { { "email", "" }, { "passwd", "password1" } }, 400 },
        { "address not UTF-8", { { "email", "a\xff@example.com" }, { "passwd", "password1" } }, 400 },
        { "seven bytes", { { "email", "short@example.com" }, { "passwd", "1234567" } }, 400 },
        { "129 bytes", { { "email", "longer@example.com" }, { "passwd", max + "p" } }, 400 },
        { "no password", { { "email", "nopass@example.com" } }, 400 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const HttpAnswer a = server->Post("/api/register", c.fields);
        if (c.code != 200) {
            ExpectError(a, c.code);
            continue;
        }
        ASSERT_EQ(a.status, 200) << a.body;
        EXPECT_EQ(a.json["code"], 200);
        EXPECT_TRUE(a.json["userid"].is_number_integer());
        // This relies on the address being the first field of a row and on the accepted rows
        // having it in normalised form already.
        EXPECT_EQ(a.json["email"], c.fields[0].second);
        EXPECT_EQ(a.json["token"].get<std::string>().size(), 64u);
    }
    // The normalised address is the one stored, so the blank-and-case variant found the account.
    EXPECT_TRUE(server->Store().FindUserByEmail("taken@example.com"));
    // The store compares the text as given; the trimming and lower-casing happen before it is
    // asked.
    EXPECT_FALSE(server->Store().FindUserByEmail("  TAKEN@Example.COM \t"));
}

TEST_P(AccountRoutes, LoginCases)
{
    const auto [id, token] = server->Register("player@example.com", "correct horse");
    struct Case {
        const char* name;
        Fields fields;
        int code;
    };
    // The address is normalised and the password is not: a single leading blank or a changed last
    // letter makes it wrong. A missing field is a malformed request, 400, rather than a failed
    // sign-in, 401.
    const Case cases[] = {
        { "as registered", { { "email", "player@example.com" }, { "passwd", "correct horse" } }, 200 },
        { "case and blanks in the address",
            { { "email", " Player@EXAMPLE.com " }, { "passwd", "correct horse" } }, 200 },
        { "wrong password", { { "email", "player@example.com" }, { "passwd", "correct horsE" } }, 401 },
        { "unknown address", { { "email", "ghost@example.com" }, { "passwd", "correct horse" } }, 401 },
        { "password with blanks is not trimmed",
            { { "email", "player@example.com" }, { "passwd", " correct horse" } }, 401 },
        { "no password field", { { "email", "player@example.com" } }, 400 },
    };
    // Filled by matching the case names in the loop, so renaming either of those two rows means
    // changing the comparison there as well.
    std::string wrongPasswordMsg;
    std::string unknownAddressMsg;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const HttpAnswer a = server->Post("/api/login", c.fields);
        if (c.code != 200) {
            ExpectError(a, c.code);
            if (std::string(c.name) == "wrong password")
                wrongPasswordMsg = a.json["msg"];
            if (std::string(c.name) == "unknown address")
                unknownAddressMsg = a.json["msg"];
            continue;
        }
        ASSERT_EQ(a.status, 200) << a.body;
        EXPECT_EQ(a.json["code"], 200);
        // The answer carries the id as a number while the registration helper gives it as text,
        // hence the conversion.
        EXPECT_EQ(std::to_string(a.json["userid"].get<int64_t>()), id);
        EXPECT_EQ(a.json["email"], "player@example.com");
        // No cloud copy has been sent for this account yet, and that is answered with an empty
        // string rather than a missing field.
        EXPECT_EQ(a.json["config"], "");
        EXPECT_NE(a.json["token"], token) << "every sign-in gets a token of its own";
    }
    // An unknown address must not be told apart from a wrong password.
    EXPECT_EQ(wrongPasswordMsg, unknownAddressMsg);
}

TEST_P(AccountRoutes, LoginRehashesWhenTheCostChanges)
{
    const auto [id, token] = server->Register("rehash@example.com");
    const std::string before = server->Store().FindUserById(UserId(id))->passwordHash;
    ServerConfig stronger = TestServer::CheapConfig();
    // Any setting other than the one the stored hash was made with would do; the hash has to be
    // judged out of date after the restart.
    stronger.argonOpsLimit = 2;
    server->Restart(stronger);
    // A sign-in is the moment when the server has the plain password at hand, so it can make a new
    // hash without asking the player for anything.
    ASSERT_EQ(Login("rehash@example.com", "password1").status, 200);
    const std::string after = server->Store().FindUserById(UserId(id))->passwordHash;
    EXPECT_NE(before, after);
    EXPECT_FALSE(server->Service().Hasher().NeedsRehash(after));
    // The first sign-in was checked against the old hash; this one shows that the replacement
    // matches the same password.
    EXPECT_EQ(Login("rehash@example.com", "password1").status, 200);
}

TEST_P(AccountRoutes, EveryRouteChecksTheToken)
{
    const auto [id, token] = server->Register("owner@example.com");
    const auto [otherId, otherToken] = server->Register("other@example.com");
    const std::string copy = "AAAA";
    struct Route {
        const char* name;
        // Takes the user id and the token, in that order, so that every variant below can be tried
        // on every route.
        std::function<HttpAnswer(const std::string&, const std::string&)> call;
    };
    const Route routes[] = {
        { "putconfig", [&](const std::string& u, const std::string& t) { return PutConfig(u, t, copy); } },
        { "getcoin", [&](const std::string& u, const std::string& t) { return GetCoin(u, t); } },
        { "payment", [&](const std::string& u, const std::string& t) { return StartPayment(u, t); } },
    };
    struct Variant {
        const char* name;
        std::string userId;
        std::string token;
    };
    // Apart from plain mismatches, these cover ids that would parse to the right number. With id
    // 12, both "+12" and "012" are refused, so an id counts only in the exact form the server
    // writes. Cutting the first character leaves a token of 63 characters.
    const Variant variants[] = {
        { "missing token", id, "" },
        { "missing user id", "", token },
        { "wrong token", id, std::string(64, 'a') },
        { "malformed token", id, token.substr(1) },
        { "another user's token", id, otherToken },
        { "own token under another id", otherId, token },
        { "user id with a sign", "+" + id, token },
        { "user id with a leading zero", "0" + id, token },
    };
    for (const auto& route : routes) {
        for (const auto& v : variants) {
            SCOPED_TRACE(std::string(route.name) + ": " + v.name);
            const HttpAnswer a = route.call(v.userId, v.token);
            EXPECT_EQ(a.status, 401) << a.body;
            // For the payment route just the status is checked, since its answer is not held to
            // the JSON error form here.
            if (std::string(route.name) != "payment")
                ExpectError(a, 401);
        }
        // The correct pair must still work after all the refusals, which shows that a refused call
        // does not end the owner's session. A started payment answers with a redirect, so its
        // success is 303.
        SCOPED_TRACE(route.name);
        const int ok = std::string(route.name) == "payment" ? 303 : 200;
        EXPECT_EQ(route.call(id, token).status, ok);
    }
    // Nothing reached the account through the refused calls.
    EXPECT_EQ(server->Store().Copies(UserId(id)).size(), 1u);
    EXPECT_TRUE(server->Store().Copies(UserId(otherId)).empty());

    // An expired token is refused on every route; each route gets a session of its own so
    // that none is refused only because another route already dropped the session.
    std::vector<std::string> tokens;
    for (std::size_t i = 0; i < std::size(routes); ++i)
        tokens.push_back(Login("owner@example.com", "password1").json["token"]);
    // Exactly the idle limit already counts as expired; the expiry test below shows that one
    // second less does not.
    server->Advance(TestServer::CheapConfig().tokenIdleSeconds);
    for (std::size_t i = 0; i < std::size(routes); ++i)
        EXPECT_EQ(routes[i].call(id, tokens[i]).status, 401) << routes[i].name << ": expired";
}

// A device account (the game's generated address and password) and the ways a change of its
// address and password is refused: each leaves the account as it was.
TEST_P(AccountRoutes, ChangeAccountRefusals)
{
    const std::string device = "device-0123456789abcdef0123456789abcdef@device.runedeep.invalid";
    const std::string secret = "generated secret 1";
    const auto [id, token] = server->Register(device, secret);
    const auto [otherId, otherToken] = server->Register("taken@example.com");
    struct Case {
        const char* name;
        std::string userId;
        std::string token;
        std::string passwd;
        std::string email;
        std::string newPasswd;
        int code;
    };
    const std::string fine = "my own password";
    // Each row changes one value of a request that would otherwise succeed, so the code can be put
    // down to that value. The zero-width space is written as two literals because a hex escape
    // takes in every hex digit that follows, and the "e" of the address would become part of \x8b.
    const Case cases[] = {
        { "missing token", id, "", secret, "me@example.com", fine, 401 },
        { "wrong token", id, std::string(64, 'a'), secret, "me@example.com", fine, 401 },
        { "another user's token", id, otherToken, secret, "me@example.com", fine, 401 },
        { "own token under another id", otherId, token, secret, "me@example.com", fine, 401 },
        { "no current password", id, token, "", "me@example.com", fine, 400 },
        { "wrong current password", id, token, "generated secret 2", "me@example.com", fine, 401 },
        { "no at sign", id, token, secret, "me.example.com", fine, 400 },
        { "blank inside", id, token, secret, "m e@example.com", fine, 400 },
        { "zero-width space", id, token, secret,
            "m\xe2\x80\x8b"
            "e@example.com",
            fine, 400 },
        { "empty address", id, token, secret, "", fine, 400 },
        { "new password of seven bytes", id, token, secret, "me@example.com", "1234567", 400 },
        { "new password of 129 bytes", id, token, secret, "me@example.com", std::string(129, 'p'), 400 },
        { "another account's address", id, token, secret, "taken@example.com", fine, 409 },
        { "another account's address in other case", id, token, secret, " TAKEN@Example.com ", fine, 409 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All rows run against the same account, so a refusal that changed anything would also
        // disturb the rows after it.
        ExpectError(ChangeAccount(c.userId, c.token, c.passwd, c.email, c.newPasswd), c.code);
    }
    // Nothing moved: the device signs in as before, its token still works, and the other
    // account keeps its address.
    EXPECT_EQ(Login(device, secret).status, 200);
    EXPECT_EQ(GetCoin(id, token).status, 200);
    EXPECT_EQ(server->Store().FindUserById(UserId(id))->email, device);
    EXPECT_EQ(server->Store().FindUserByEmail("taken@example.com")->id, UserId(otherId));
    // The address that most rows asked for must still be free.
    EXPECT_FALSE(server->Store().FindUserByEmail("me@example.com"));
}

TEST_P(AccountRoutes, ChangeAccountMovesTheAccountAndEndsItsSessions)
{
    const std::string device = "device-fedcba9876543210fedcba9876543210@device.runedeep.invalid";
    const std::string secret = "generated secret 2";
    const auto [id, token] = server->Register(device, secret);
    // Stored before the change, so that the later sign-in can show that the copy moved along with
    // the account.
    ASSERT_EQ(PutConfig(id, token, "AAAA").status, 200);
    // A second session on the same account, because a change of credentials has to end the other
    // sessions as well as the one that asked for it.
    const std::string second = Login(device, secret).json["token"];

    const HttpAnswer changed = ChangeAccount(id, token, secret, "  Me@Example.COM ", "my own password");
    ASSERT_EQ(changed.status, 200) << changed.body;
    EXPECT_EQ(changed.json["code"], 200);
    EXPECT_EQ(std::to_string(changed.json["userid"].get<int64_t>()), id) << "the same account";
    EXPECT_EQ(changed.json["email"], "me@example.com") << "stored and answered in its normalised form";
    const std::string fresh = changed.json["token"];
    EXPECT_EQ(fresh.size(), 64u);
    EXPECT_NE(fresh, token);

    // Every token of the old credentials is dead; the answer's token lives.
    ExpectError(GetCoin(id, token), 401);
    ExpectError(GetCoin(id, second), 401);
    EXPECT_EQ(GetCoin(id, fresh).status, 200);
    // The new address and password sign in to the same account with its cloud copy; the old
    // ones sign in to nothing.
    const HttpAnswer signIn = Login("me@example.com", "my own password");
    ASSERT_EQ(signIn.status, 200) << signIn.body;
    EXPECT_EQ(std::to_string(signIn.json["userid"].get<int64_t>()), id);
    EXPECT_EQ(signIn.json["config"], "AAAA");
    // The two halves are tried apart: the old address no longer leads to an account, and the old
    // password does not open the new address.
    ExpectError(Login(device, secret), 401);
    ExpectError(Login("me@example.com", secret), 401);
    // The account may keep its own address and take another password.
    const HttpAnswer again
        = ChangeAccount(id, fresh, "my own password", "me@example.com", "another password");
    EXPECT_EQ(again.status, 200) << again.body;
    EXPECT_EQ(Login("me@example.com", "another password").status, 200);
}

TEST_P(AccountRoutes, TokensExpire)
{
    const ServerConfig config = TestServer::CheapConfig();
    struct Case {
        const char* name;
        // Steps of silence between uses, in seconds; the last use must be refused.
        std::vector<int64_t> gaps;
    };
    const int64_t idle = config.tokenIdleSeconds;
    // In the second row each gap is 100 seconds short of the idle limit, so silence alone never
    // ends the token. Three such uses must pass and the fourth must fail, so the absolute limit in
    // the configuration has to lie above 3 * (idle - 100) and no higher than 4 * (idle - 100).
    const Case cases[] = {
        { "idle too long", { idle } },
        { "kept alive but past the absolute limit", { idle - 100, idle - 100, idle - 100, idle - 100 } },
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The counter gives each row a new account, and with it a token whose age starts at zero.
        const auto [id, token] = server->Register("expiry" + std::to_string(n++) + "@example.com");
        for (std::size_t i = 0; i < c.gaps.size(); ++i) {
            server->Advance(c.gaps[i]);
            // The check is itself a use of the token and starts the idle time again, so the gaps
            // do not add up towards the idle limit.
            const HttpAnswer a = GetCoin(id, token);
            if (i + 1 < c.gaps.size())
                EXPECT_EQ(a.status, 200) << "use " << i;
            else
                ExpectError(a, 401);
        }
        // An expired token stays dead even when the clock would allow it again.
        EXPECT_EQ(GetCoin(id, token).status, 401);
    }
    const auto [id, token] = server->Register("fresh@example.com");
    // The other side of the boundary: the first row above is refused at exactly the idle limit,
    // and one second earlier is still accepted.
    server->Advance(idle - 1);
    EXPECT_EQ(GetCoin(id, token).status, 200);
}

TEST_P(AccountRoutes, PutConfigRoundTripAndLimits)
{
    const auto [id, token] = server->Register("cloud@example.com");
    const std::size_t limit = TestServer::CheapConfig().maxConfigBytes;
    // limit bytes decode from limit/3*4 characters when limit is a multiple of 3; 256 KiB is
    // not, so build the largest text that decodes to exactly limit bytes.
    const std::size_t rem = limit % 3;
    // Every 4 characters decode to 3 bytes. For 262,144 bytes that is 87,381 groups, or 349,524
    // characters, with a remainder of 1, so "AA==" adds the last byte and the text is 349,528
    // characters long.
    const std::string atLimit = std::string(limit / 3 * 4, 'A')
        + (rem == 1        ? "AA=="
                : rem == 2 ? "AAA="
                           : "");
    // The smallest number of unpadded groups that goes past the limit. For 262,144 bytes, 262,147
    // / 3 gives 87,382 groups, which is 349,528 characters, the same length as the text at the
    // limit. The size therefore has to be judged by the decoded bytes and not by the characters.
    const std::string overLimit = std::string((limit + 3) / 3 * 4, 'A');
    struct Case {
        const char* name;
        std::string copy;
        int code;
    };
    // The order matters: the sign-in after the loop expects the copy of the last accepted row. A
    // new accepted row belongs before it, or that expectation has to change too.
    const Case cases[] = {
        { "missing", "", 400 },
        { "character outside Base64", "AAA*", 400 },
        { "length not a multiple of four", "AAAAA", 400 },
        { "fill in the middle", "AA==AAAA", 400 },
        { "URL-safe alphabet", "AA-_", 400 },
        { "one byte over the limit", overLimit, 413 },
        { "at the limit", atLimit, 200 },
        { "with plus and slash", "ab+/cQ==", 200 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const HttpAnswer a = PutConfig(id, token, c.copy);
        if (c.code != 200)
            ExpectError(a, c.code);
        else
            EXPECT_EQ(a.status, 200) << a.body;
    }
    EXPECT_EQ(Login("cloud@example.com", "password1").json["config"], "ab+/cQ==");
}

TEST_P(AccountRoutes, KeepsTheLastFiveCopies)
{
    const auto [id, token] = server->Register("history@example.com");
    std::vector<std::string> sent;
    for (int i = 0; i < 7; ++i) {
        // The copy has to pass as Base64: hex digits all belong to its alphabet, and the length
        // must be a multiple of four. Random text makes the seven copies tell apart.
        sent.push_back(ServerCrypto::RandomHex(6));
        ASSERT_EQ(PutConfig(id, token, sent.back()).status, 200) << sent.back();
    }
    const auto copies = server->Store().Copies(UserId(id));
    ASSERT_EQ(copies.size(), 5u);
    for (std::size_t i = 0; i < copies.size(); ++i) {
        EXPECT_EQ(copies[i].number, static_cast<int>(i) + 1);
        // Number 1 is the newest. copies[0] is sent[6] and copies[4] is sent[2], while sent[0] and
        // sent[1] have been dropped.
        EXPECT_EQ(copies[i].config, sent[6 - i]);
    }
    EXPECT_EQ(Login("history@example.com", "password1").json["config"], sent[6]);
}

TEST_P(AccountRoutes, GetCoinCollectsCreditsOnce)
{
    const auto [id, token] = server->Register("credits@example.com");
    // With nothing credited the answer is still a success with zeros, so the game need not treat
    // it as a special case.
    HttpAnswer a = GetCoin(id, token);
    ASSERT_EQ(a.status, 200);
    EXPECT_EQ(a.json["coin"], 0);
    EXPECT_EQ(a.json["gem"], 0);
    EXPECT_TRUE(a.json["uptime"].is_number_integer());

    // The text argument names the source of the credit, and a source is accepted once. The third
    // call repeats "test:a" and is refused, so 100 coins are collected below and not 200.
    EXPECT_TRUE(server->Store().AddCredit(UserId(id), 100, 0, "test:a", server->now));
    EXPECT_TRUE(server->Store().AddCredit(UserId(id), 0, 5, "test:b", server->now));
    EXPECT_FALSE(server->Store().AddCredit(UserId(id), 100, 0, "test:a", server->now)) << "same source twice";
    a = GetCoin(id, token);
    EXPECT_EQ(a.json["coin"], 100);
    EXPECT_EQ(a.json["gem"], 5);
    // Collecting takes the credits away, so the same request straight afterwards finds nothing.
    a = GetCoin(id, token);
    EXPECT_EQ(a.json["coin"], 0);
    EXPECT_EQ(a.json["gem"], 0);
}

TEST_P(AccountRoutes, ParallelGetCoinCreditsOnceInTotal)
{
    const auto [id, token] = server->Register("race@example.com");
    const auto [otherId, otherToken] = server->Register("bystander@example.com");
    // Twenty credits of 10 coins and 1 gem, each under a source of its own, add up to the 200 and
    // 20 expected below.
    for (int i = 0; i < 20; ++i)
        server->Store().AddCredit(UserId(id), 10, 1, "race:" + std::to_string(i), server->now);
    server->Store().AddCredit(UserId(otherId), 7, 7, "race:other", server->now);
    constexpr int kCalls = 12;
    // Sized before the threads start, so each one writes to its own element and the vector does
    // not move under them.
    std::vector<HttpAnswer> answers(kCalls);
    std::vector<std::thread> callers;
    // The index is captured by value because the loop goes on changing it while the threads run.
    for (int i = 0; i < kCalls; ++i)
        callers.emplace_back([&, i, id = id, token = token] { answers[i] = GetCoin(id, token); });
    for (auto& t : callers)
        t.join();
    // How the credits are split among the twelve callers depends on timing, so the sum is what is
    // checked. More than 200 would mean that a credit was paid twice, less that one was lost.
    int64_t coin = 0;
    int64_t gem = 0;
    for (const auto& a : answers) {
        ASSERT_EQ(a.status, 200) << a.body;
        coin += a.json["coin"].get<int64_t>();
        gem += a.json["gem"].get<int64_t>();
    }
    EXPECT_EQ(coin, 200);
    EXPECT_EQ(gem, 20);
    EXPECT_EQ(GetCoin(otherId, otherToken).json["coin"], 7) << "another account's credits stay its own";
}

TEST_P(AccountRoutes, PaymentTicketIsSingleUse)
{
    const auto [id, token] = server->Register("buyer@example.com");
    const HttpAnswer start = StartPayment(id, token, "1");
    ASSERT_EQ(start.status, 303) << start.body;
    EXPECT_EQ(start.referrerPolicy, "no-referrer");
    const std::string ticket = TicketOf(start);
    ASSERT_EQ(ticket.size(), 64u) << start.location;
    // The request has the token in its address, and the redirect leads on to a page where just the
    // ticket is needed.
    EXPECT_EQ(start.location.find(token), std::string::npos) << "the token must not travel on";

    const HttpAnswer page = server->Get("/api/payment/checkout?ticket=" + ticket);
    ASSERT_EQ(page.status, 200);
    EXPECT_EQ(page.referrerPolicy, "no-referrer");
    EXPECT_NE(page.body.find("$1.99"), std::string::npos);
    EXPECT_NE(page.body.find("12000"), std::string::npos);
    EXPECT_NE(page.body.find("SANDBOX"), std::string::npos);
    EXPECT_NE(page.body.find("method=\"post\""), std::string::npos);
    // The page has to carry the ticket, since the form's POST is what hands it back to be
    // redeemed.
    EXPECT_NE(page.body.find(ticket), std::string::npos);

    // The refused GET must not use the ticket up: the POST that follows is still expected to
    // succeed.
    EXPECT_EQ(server->Get("/api/payment/pay?ticket=" + ticket).status, 405) << "paying needs a form POST";
    const HttpAnswer paid = server->Post("/api/payment/pay", { { "ticket", ticket } });
    EXPECT_EQ(paid.status, 200) << paid.body;
    EXPECT_EQ(paid.referrerPolicy, "no-referrer");
    // A spent ticket is answered with 410 on both the pay and the checkout route, and the balance
    // below shows that the second try added nothing.
    EXPECT_EQ(server->Post("/api/payment/pay", { { "ticket", ticket } }).status, 410) << "second use";
    EXPECT_EQ(server->Get("/api/payment/checkout?ticket=" + ticket).status, 410);

    const HttpAnswer coins = GetCoin(id, token);
    EXPECT_EQ(coins.json["coin"], 12000);
    EXPECT_EQ(coins.json["gem"], 0);

    // A gem pack credits gems; the token still works after the swap.
    const std::string gemTicket = TicketOf(StartPayment(id, token, "11"));
    EXPECT_EQ(server->Post("/api/payment/pay", { { "ticket", gemTicket } }).status, 200);
    const HttpAnswer gems = GetCoin(id, token);
    EXPECT_EQ(gems.json["coin"], 0);
    EXPECT_EQ(gems.json["gem"], 60);
}

TEST_P(AccountRoutes, PaymentRefusals)
{
    const auto [id, token] = server->Register("refused@example.com");
    struct Case {
        const char* name;
        std::string goods;
        std::string payment;
        int status;
    };
    // The goods id has to be a number as a whole: "1x" is not read as goods 1 but answered like an
    // unknown item.
    const Case cases[] = {
        { "unknown goods", "999", "1", 404 },
        { "goods id not a number", "1x", "1", 404 },
        { "payment method with odd characters", "1", "a<b", 400 },
        { "no payment method", "1", "", 400 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const HttpAnswer a = StartPayment(id, token, c.goods, c.payment);
        EXPECT_EQ(a.status, c.status);
        EXPECT_EQ(a.referrerPolicy, "no-referrer");
    }
    // Taken while the clock stands still; moving it by exactly the ticket's lifetime is enough for
    // the ticket to be refused.
    const std::string expiring = TicketOf(StartPayment(id, token));
    server->Advance(TestServer::CheapConfig().ticketSeconds);
    EXPECT_EQ(server->Get("/api/payment/checkout?ticket=" + expiring).status, 410);
    EXPECT_EQ(server->Post("/api/payment/pay", { { "ticket", expiring } }).status, 410);
    // This has the length of a real ticket but was not issued. It gets the same 410 as an expired
    // ticket or a missing one.
    EXPECT_EQ(server->Post("/api/payment/pay", { { "ticket", std::string(64, 'f') } }).status, 410);
    EXPECT_EQ(server->Post("/api/payment/pay", {}).status, 410);
    // The token is used after the clock has moved, so the ticket's lifetime must stay shorter than
    // the token's idle limit in the test configuration.
    EXPECT_EQ(GetCoin(id, token).json["coin"], 0) << "no refused step credits anything";
}

TEST_P(AccountRoutes, OneTransactionIdCreditsOnce)
{
    const auto [id, token] = server->Register("txid@example.com");
    // Two tickets that the provider reports as one transaction (a resent confirmation).
    const TicketRecord t { UserId(id), 1, "1", server->now + 60'000 };
    // The tickets go straight into the store, because this test has to choose the transaction id
    // that each one is redeemed with.
    server->Store().CreateTicket("hash-one", t, server->now);
    server->Store().CreateTicket("hash-two", t, server->now);
    // Three results are told apart: true when the ticket was redeemed and credited, false when it
    // was redeemed but the transaction had been credited before, and no value when the ticket
    // could not be redeemed.
    EXPECT_EQ(server->Store().RedeemTicket("hash-one", server->now, 500, 0, "sandbox:tx1"),
        std::optional<bool>(true));
    EXPECT_EQ(server->Store().RedeemTicket("hash-two", server->now, 500, 0, "sandbox:tx1"),
        std::optional<bool>(false));
    // A new transaction id does not revive a ticket that has been used, so the total stays at 500.
    EXPECT_EQ(server->Store().RedeemTicket("hash-one", server->now, 500, 0, "sandbox:tx2"), std::nullopt);
    EXPECT_EQ(GetCoin(id, token).json["coin"], 500);
}

TEST_P(AccountRoutes, LockoutAfterFailedLoginsAndItsExpiry)
{
    server->Register("victim@example.com", "the right one");
    const ServerConfig c = TestServer::CheapConfig();
    // Each guess comes from a peer of its own, so the limit per peer plays no part. The guess that
    // reaches the limit is still answered with 401; the lock shows from the next try on.
    for (int i = 0; i < c.maxFailuresPerAddress; ++i)
        ExpectError(
            Login("victim@example.com", "guess" + std::to_string(i), "10.0.0." + std::to_string(i)), 401);
    // Locked for the address, from any peer, even with the right password.
    const HttpAnswer locked = Login("VICTIM@example.com", "the right one", "10.9.9.9");
    ExpectError(locked, 429);
    server->Advance(c.lockoutSeconds - 1);
    // This try falls inside the lock and must not prolong it, since one second later the sign-in
    // is expected to work.
    EXPECT_EQ(Login("victim@example.com", "the right one").status, 429);
    server->Advance(1);
    EXPECT_EQ(Login("victim@example.com", "the right one").status, 200);

    // Failures spread over the window count; older ones fall out of it.
    server->Register("slow@example.com", "the right one");
    // One failure short of the limit. If these still counted after the window has passed, the next
    // wrong try would reach the limit and the right password after it would get 429.
    for (int i = 0; i < c.maxFailuresPerAddress - 1; ++i)
        Login("slow@example.com", "wrong", "10.1.0." + std::to_string(i));
    server->Advance(c.failureWindowSeconds);
    EXPECT_EQ(Login("slow@example.com", "wrong", "10.1.1.1").status, 401);
    EXPECT_EQ(Login("slow@example.com", "the right one", "10.1.1.2").status, 200);
}

TEST_P(AccountRoutes, LockoutPerPeer)
{
    server->Register("bystander@example.com", "the right one");
    const ServerConfig c = TestServer::CheapConfig();
    // Every try names a different address, so no single address comes near its own limit. None of
    // them is registered, and the failures still count against the peer.
    for (int i = 0; i < c.maxFailuresPerPeer; ++i)
        EXPECT_EQ(Login("spray" + std::to_string(i) + "@example.com", "wrong", "203.0.113.7").status, 401);
    // The lock covers the peer as a whole, including the right password of an account it had not
    // tried; from another peer the same sign-in passes.
    EXPECT_EQ(Login("bystander@example.com", "the right one", "203.0.113.7").status, 429);
    EXPECT_EQ(Login("bystander@example.com", "the right one", "203.0.113.8").status, 200);
    server->Advance(c.lockoutSeconds);
    EXPECT_EQ(Login("bystander@example.com", "the right one", "203.0.113.7").status, 200);
}

TEST_P(AccountRoutes, ForwardedForIsIgnoredUnlessTrusted)
{
    ServerConfig direct = TestServer::CheapConfig();
    direct.trustForwardedFor = false;
    // The setting is read by a restarted server, so the account is registered after this point.
    server->Restart(direct);
    server->Register("direct@example.com", "the right one");
    // A client that invents a new X-Forwarded-For for every try is still one peer.
    for (int i = 0; i < direct.maxFailuresPerPeer; ++i)
        EXPECT_EQ(
            Login("spoof" + std::to_string(i) + "@example.com", "wrong", "198.51.100." + std::to_string(i))
                .status,
            401);
    // The header again names a new client, but the connection comes from the same place as the
    // failures above, and that is what counts.
    EXPECT_EQ(Login("direct@example.com", "the right one", "198.51.100.200").status, 429);
}

// A second instance on the same database, as behind a load balancer: sessions, lockouts and
// credits made through one are seen by the other, because neither keeps them itself.
TEST_P(AccountRoutes, InstancesShareAllStateThroughTheDatabase)
{
    std::string error;
    auto otherStorage = Storage::Open(server->Config().db, server->Config(), error);
    ASSERT_TRUE(otherStorage) << error;
    Metrics otherMetrics;
    // The second service reads the first server's clock, so both judge expiry and lockout by the
    // same time. Locals are destroyed in reverse order, so the service goes before the storage and
    // metrics it was built with.
    AccountService other(server->Config(), *otherStorage, GoodsCatalog {}, ServerPages {}, otherMetrics,
        [this] { return server->now.load(); });
    // Hands the request to the service directly, without HTTP. Parsing is told not to throw, so a
    // body that is not JSON gives a discarded value and the checks fail instead of the test
    // aborting.
    const auto call = [&other](const std::string& method, const std::string& path, FormFields form) {
        const ApiResponse r = other.Handle(ApiRequest { method, path, {}, std::move(form), "10.0.0.1" });
        return std::make_pair(r.status, nlohmann::json::parse(r.body, nullptr, false));
    };

    const auto [id, token] = server->Register("shared@example.com");
    const auto [status, login]
        = call("POST", "/api/login", { { "email", "shared@example.com" }, { "passwd", "password1" } });
    ASSERT_EQ(status, 200);
    const std::string otherToken = login["token"];
    EXPECT_EQ(GetCoin(id, otherToken).status, 200) << "a token from one instance works on the other";

    // Credited through one instance and collected through the other, after which the first has
    // nothing left to give.
    server->Store().AddCredit(UserId(id), 42, 0, "shared:1", server->now);
    EXPECT_EQ(call("POST", "/api/getcoin", { { "userid", id }, { "token", token } }).second["coin"], 42);
    EXPECT_EQ(GetCoin(id, token).json["coin"], 0) << "collected once across instances";

    // The failures are shared out: all but one go to the first instance and the last to the
    // second. Neither sees enough by itself to lock the address, so the 429 at the end needs a
    // common count.
    const int limit = TestServer::CheapConfig().maxFailuresPerAddress;
    for (int i = 0; i < limit - 1; ++i)
        EXPECT_EQ(Login("shared@example.com", "wrong", "10.2.0." + std::to_string(i)).status, 401);
    EXPECT_EQ(
        call("POST", "/api/login", { { "email", "shared@example.com" }, { "passwd", "wrong" } }).first, 401);
    EXPECT_EQ(Login("shared@example.com", "password1", "10.2.1.1").status, 429);
}

TEST_P(AccountRoutes, ListCoinPagesAndHealth)
{
    const HttpAnswer list = server->Get("/api/listcoin");
    ASSERT_EQ(list.status, 200);
    EXPECT_EQ(list.json["code"], 200);
    std::set<std::string> types;
    for (const auto& g : list.json["data"]) {
        EXPECT_TRUE(g["goodsid"].is_number_integer());
        EXPECT_TRUE(g["coin"].is_string());
        EXPECT_TRUE(g["price"].is_number_integer());
        types.insert(g["type"].get<std::string>());
        const std::string image = g["image"];
        // rfind with position 0 looks at the start of the text alone, so a result of 0 means that
        // the image name begins with the expected word.
        EXPECT_EQ(image.rfind(g["type"] == "coin" ? "coin" : "icon", 0), 0u) << image;
    }
    // Comparing whole sets demands that both kinds are on sale and that no third kind appears.
    EXPECT_EQ(types, (std::set<std::string> { "coin", "gem" }));

    for (const char* page : { "/terms_of_use.html", "/privacy_policy.html" }) {
        const HttpAnswer a = server->Get(page);
        EXPECT_EQ(a.status, 200) << page;
        EXPECT_NE(a.body.find("Runedeep"), std::string::npos) << page;
        EXPECT_EQ(a.referrerPolicy, "no-referrer");
    }
    EXPECT_EQ(server->Get("/healthcheck").json["code"], 200);
    EXPECT_EQ(server->Get("/readyz").status, 200);
    // Unknown paths and wrong methods are answered in the same JSON form as the errors of the
    // routes themselves.
    ExpectError(server->Get("/api/nothing"), 404);
    ExpectError(server->Get("/api/login"), 405);

    // The one failed sign-in of this test. Another failed login, or a second call of listcoin,
    // would move the counts of 1 expected below.
    Login("nobody@example.com", "wrong");
    const HttpAnswer metrics = server->Get("/metrics");
    EXPECT_NE(metrics.body.find("runedeep_failed_logins_total 1"), std::string::npos) << metrics.body;
    EXPECT_NE(metrics.body.find("runedeep_http_requests_total{route=\"/api/login\",status=\"401\"} 1"),
        std::string::npos);
    EXPECT_NE(metrics.body.find("runedeep_http_request_duration_seconds_count{route=\"/api/listcoin\"} 1"),
        std::string::npos);
}

TEST_P(AccountRoutes, OversizeBodyGetsAnAnswerTheGameParses)
{
    const auto [id, token] = server->Register("big@example.com");
    // The copy alone is one byte over the body limit, before the other fields are counted. The
    // answer must still be a JSON error with 413, not a connection that is simply dropped.
    const std::string huge(TestServer::CheapConfig().bodyLimitBytes + 1, 'A');
    ExpectError(PutConfig(id, token, huge), 413);
}

// The lambda makes the backend's name the suffix of each test's name. GoogleTest demands that
// these are unique and hold just letters, digits and underscores, so a new backend needs such a
// name.
INSTANTIATE_TEST_SUITE_P(Backends, AccountRoutes, ::testing::ValuesIn(TestServer::Backends()),
    [](const ::testing::TestParamInfo<std::string>& param) { return param.param; });

} // namespace
