/*
 * Answers the game server's HTTP requests: accounts, cloud copies, credits, payment pages and
 * status checks. Handle picks a method by path and HTTP method and turns exceptions into a 500 or
 * 503. Routes that act for a signed-in user begin with Authenticate, which yields the user id. A
 * password check runs between ReserveSignIn, which counts the attempt, and CountFailedSignIn,
 * which may lock. A purchase goes from StartPayment, which makes a ticket, through Checkout to
 * Pay, which redeems it. Storage is given hashes of session tokens and tickets, not the values.
 */
#include "AccountService.h"

#include "EmailAddress.h"
#include "SandboxPaymentProvider.h"
#include "ServerCrypto.h"
#include "SqlConnection.h"

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>

namespace {

using nlohmann::json;

// Both limits are compared with size(), so they count bytes. The refusal texts in Register and
// ChangeAccount spell out 8 and 128 and have to change along with them.
constexpr std::size_t kMinPassword = 8;
constexpr std::size_t kMaxPassword = 128;
// A session's idle clock is written back at most this often, so that most authenticated
// requests only read; a tenth of a short idle lifetime, so that a session in use never runs out.
constexpr int64_t kTouchEveryMs = 60 * 1000;

// An idle lifetime of one hour gives min(60000, 360000) = 60000 ms; one of 100 seconds gives 10000
// ms. The floor of 1 keeps the interval above zero for tiny lifetimes.
int64_t TouchEveryMs(int64_t idleMs)
{
    return std::max<int64_t>(1, std::min(kTouchEveryMs, idleMs / 10));
}

// An absent field gives nullopt while a field sent empty gives an empty string; GetCoin depends on
// that difference.
std::optional<std::string> Field(const FormFields& fields, const std::string& key)
{
    auto it = fields.find(key);
    if (it == fields.end())
        return std::nullopt;
    return it->second;
}

// The code becomes both the HTTP status and the "code" member of the body. Members of extra are
// written last, so one named "code" or "msg" would replace the standard one in the body.
ApiResponse Answer(int code, const std::string& msg, json extra = json::object())
{
    json body = { { "code", code }, { "msg", msg } };
    for (auto& [k, v] : extra.items())
        body[k] = v;
    ApiResponse r;
    r.status = code;
    // The replace handler swaps invalid UTF-8 for a replacement character; the default one would
    // throw on text that came from a request.
    r.body = body.dump(-1, ' ', false, json::error_handler_t::replace);
    r.headers.emplace_back("Cache-Control", "no-store");
    return r;
}

// Positive decimal ids only, without signs, blanks or leading zeros, so that one account has
// exactly one spelling.
std::optional<int64_t> ParseId(const std::string& text)
{
    // Eighteen digits stay below the largest int64_t, about 9.2 * 10^18, so stoll cannot throw.
    // "0" is refused as well, which leaves 0 free to mean "no receipt" in the credit routes.
    if (text.empty() || text.size() > 18 || text[0] == '0'
        || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::stoll(text);
}

// The form of the tokens and tickets made with RandomHex(32): 32 bytes with two lowercase digits
// each. Uppercase is refused because the text is hashed as it stands, and another spelling would
// give another hash.
bool IsHexToken(const std::string& text)
{
    return text.size() == 64 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// The extra "0" pads cents below ten: 1205 gives "$12", "." and "05", so $12.05. Expects an amount
// of zero or more, since a negative remainder would print its own sign.
std::string Dollars(int64_t cents)
{
    return "$" + std::to_string(cents / 100) + "." + (cents % 100 < 10 ? "0" : "")
        + std::to_string(cents % 100);
}

// Declared ahead because FixedPage calls it before its definition.
void AddPageHeaders(ApiResponse& r);

ApiResponse FixedPage(const PageTemplate& page)
{
    ApiResponse p;
    p.contentType = "text/html; charset=utf-8";
    p.body = page.Text();
    AddPageHeaders(p);
    return p;
}

void AddPageHeaders(ApiResponse& r)
{
    // Keeps the address of a payment page, which carries a token or ticket in its query, from
    // being passed on as the referrer.
    r.headers.emplace_back("Referrer-Policy", "no-referrer");
    r.headers.emplace_back("Cache-Control", "no-store");
    r.headers.emplace_back("X-Frame-Options", "DENY");
    r.headers.emplace_back("X-Content-Type-Options", "nosniff");
    // Pages may use inline styles, but no scripts or images, and their forms may post to this
    // server alone. A provider whose payment step needs a script or a form to another host would
    // be blocked by the browser until this policy changes.
    r.headers.emplace_back("Content-Security-Policy",
        "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'; frame-ancestors 'none'");
}

} // namespace

// Stops at the first page that fails and returns its error; nullopt means all four are loaded.
std::optional<std::string> ServerPages::Load(const std::string& dataDir)
{
    const std::pair<PageTemplate*, const char*> files[] = {
        { &terms, "terms_of_use.html" },
        { &privacy, "privacy_policy.html" },
        { &checkout, "checkout.html" },
        { &message, "message.html" },
    };
    for (const auto& [page, name] : files)
        if (auto error = page->LoadFile(dataDir + "/server/" + name))
            return error;
    return std::nullopt;
}

AccountService::AccountService(
    const ServerConfig& c, Storage& s, GoodsCatalog g, ServerPages p, Metrics& m, Clock k)
    : config(c)
    , storage(s)
    , goods(std::move(g))
    , pages(std::move(p))
    , metrics(m)
    , clock(std::move(k))
    , hasher(c.argonOpsLimit, c.argonMemLimitKiB * 1024, c.argonMaxParallel)
{
    // An empty Clock is replaced by the system clock in Unix milliseconds, the unit of the times
    // handed to the storage. Configured seconds are therefore multiplied by 1000 throughout.
    if (!clock)
        clock = [] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::system_clock::now().time_since_epoch())
                .count();
        };
    // Added during construction, the sandbox comes ahead of any provider handed to AddProvider
    // later, and ProviderFor takes the first one.
    if (config.SandboxEnabled())
        AddProvider(std::make_unique<SandboxPaymentProvider>());
}

void AccountService::AddProvider(std::unique_ptr<PaymentProvider> provider)
{
    providers.push_back(std::move(provider));
}

std::string AccountService::NormaliseEmail(const std::string& email)
{
    return EmailAddress::Normalise(email);
}

bool AccountService::IsValidEmail(const std::string& email)
{
    return EmailAddress::IsValid(email);
}

// Sorts a request by its most expensive step without running it. The storage routes match on the
// path alone, whatever the method. A new route that hashes or reads the database has to be entered
// here, or it counts as cheap.
AccountService::RouteCost AccountService::CostOf(const std::string& method, const std::string& path)
{
    if (method == "POST" && (path == "/api/login" || path == "/api/register" || path == "/api/changeaccount"))
        return RouteCost::Hashing;
    static const char* storageRoutes[] = { "/api/putconfig", "/api/getcoin", "/api/logout", "/api/payment",
        "/api/payment/checkout", "/api/payment/pay", "/readyz" };
    for (const char* r : storageRoutes)
        if (path == r)
            return RouteCost::Storage;
    return RouteCost::Cheap;
}

// Returns the path itself for a listed route and "other" for the rest, so the number of distinct
// names stays bounded however many paths clients make up. A route added to Handle needs an entry
// here to get a name of its own.
std::string AccountService::RouteName(const std::string& path)
{
    static const char* routes[]
        = { "/api/register", "/api/login", "/api/putconfig", "/api/getcoin", "/api/listcoin", "/api/logout",
              "/api/changeaccount", "/api/payment", "/api/payment/checkout", "/api/payment/pay",
              "/terms_of_use.html", "/privacy_policy.html", "/healthcheck", "/readyz", "/metrics" };
    for (const char* r : routes)
        if (path == r)
            return r;
    return "other";
}

ApiResponse AccountService::Handle(const ApiRequest& r)
{
    using Run = ApiResponse (AccountService::*)(const ApiRequest&);
    struct Route {
        const char* method;
        const char* path;
        Run run;
    };
    static const Route routes[] = {
        { "POST", "/api/register", &AccountService::Register },
        { "POST", "/api/login", &AccountService::Login },
        { "POST", "/api/putconfig", &AccountService::PutConfig },
        { "POST", "/api/getcoin", &AccountService::GetCoin },
        { "POST", "/api/logout", &AccountService::Logout },
        { "POST", "/api/changeaccount", &AccountService::ChangeAccount },
        { "GET", "/api/listcoin", &AccountService::ListCoin },
        { "GET", "/api/payment", &AccountService::StartPayment },
        { "GET", "/api/payment/checkout", &AccountService::Checkout },
        { "POST", "/api/payment/pay", &AccountService::Pay },
        { "GET", "/healthcheck", &AccountService::Health },
        { "GET", "/readyz", &AccountService::Ready },
        { "GET", "/metrics", &AccountService::MetricsPage },
        { "GET", "/terms_of_use.html", &AccountService::TermsPage },
        { "GET", "/privacy_policy.html", &AccountService::PrivacyPage },
    };
    // Tells a known path asked with the wrong method, answered with 405, from an unknown one,
    // answered with 404.
    bool pathKnown = false;
    for (const auto& route : routes) {
        if (r.path != route.path)
            continue;
        pathKnown = true;
        // The search goes on after a wrong method, so one path can be listed again under another
        // method.
        if (r.method != route.method)
            continue;
        // A database failure is told apart because it may pass, and gets 503; other exceptions get
        // 500. The exception text goes to the log, and the client sees a fixed sentence.
        try {
            return (this->*route.run)(r);
        } catch (const SqlError& e) {
            spdlog::error("AccountService: {} failed on the database: {}", route.path, e.what());
            return Answer(503, "the server is busy, please try again");
        } catch (const std::exception& e) {
            spdlog::error("AccountService: {} failed: {}", route.path, e.what());
            return Answer(500, "server error, please try again");
        }
    }
    if (pathKnown)
        return Answer(405, "method not allowed");
    return Answer(404, "not found");
}

ApiResponse AccountService::Health(const ApiRequest&)
{
    // The same bytes every time: made once.
    static const ApiResponse ok = Answer(200, "ok");
    return ok;
}

// When metrics are switched off the answer equals that of an unknown path, so the route looks
// absent.
ApiResponse AccountService::MetricsPage(const ApiRequest&)
{
    if (!config.metricsEnabled)
        return Answer(404, "not found");
    ApiResponse m;
    m.contentType = "text/plain; version=0.0.4";
    m.body = metrics.Render();
    return m;
}

ApiResponse AccountService::TermsPage(const ApiRequest&)
{
    return FixedPage(pages.terms);
}

ApiResponse AccountService::PrivacyPage(const ApiRequest&)
{
    return FixedPage(pages.privacy);
}

// Unlike Health, which answers without touching the storage, this asks the database, so a running
// server can still report that it is not ready.
ApiResponse AccountService::Ready(const ApiRequest&)
{
    if (storage.Ping())
        return Answer(200, "ready");
    return Answer(503, "database unreachable");
}

// A missing field, a malformed id and a malformed token all give nullopt, before the storage is
// asked anything. The token leaves here as its hash, the key under which sessions are stored.
std::optional<AccountService::Credentials> AccountService::ReadCredentials(const FormFields& fields)
{
    const auto idText = Field(fields, "userid");
    const auto token = Field(fields, "token");
    const auto id = idText ? ParseId(*idText) : std::nullopt;
    if (!id || !token || !IsHexToken(*token))
        return std::nullopt;
    return Credentials { *id, ServerCrypto::Sha256Hex(*token) };
}

// Only judges and changes nothing: Authenticate carries out the delete or touch that follows, and
// AnswerFromMemory can ask the same question without causing a write.
AccountService::SessionState AccountService::Judge(
    const std::optional<SessionRecord>& session, int64_t claimedUserId, int64_t now) const
{
    // The session is found by the hash of the token, which a caller cannot steer; the owner
    // is then compared without an early exit.
    if (!session
        || !ServerCrypto::ConstantTimeEquals(std::to_string(session->userId), std::to_string(claimedUserId)))
        return SessionState::Refused;
    // With an idle lifetime of one hour, a session last used 30 seconds ago is Fresh, after 60
    // seconds it is NeedsTouch, and after 3600 seconds Expired. The absolute end in expiresAtMs
    // applies however busy the session is.
    const int64_t idleMs = config.tokenIdleSeconds * 1000;
    if (now >= session->expiresAtMs || now - session->lastUsedMs >= idleMs)
        return SessionState::Expired;
    if (now - session->lastUsedMs >= TouchEveryMs(idleMs))
        return SessionState::NeedsTouch;
    return SessionState::Fresh;
}

// On failure it fills error and returns nullopt; on success error stays untouched. The session
// hash is written on success alone, and only for a caller that passes a pointer, as Logout does to
// delete that session.
std::optional<int64_t> AccountService::Authenticate(
    const FormFields& fields, ApiResponse& error, std::string* sessionHash)
{
    const auto credentials = ReadCredentials(fields);
    if (!credentials) {
        error = Answer(401, "please sign in again");
        return std::nullopt;
    }
    const int64_t now = Now();
    const auto session = storage.FindSession(credentials->tokenHash, now);
    switch (Judge(session, credentials->userId, now)) {
    case SessionState::Refused:
        error = Answer(401, "please sign in again");
        return std::nullopt;
    case SessionState::Expired:
        storage.DeleteSession(credentials->tokenHash);
        error = Answer(401, "your session has expired, please sign in again");
        return std::nullopt;
    case SessionState::NeedsTouch:
        // Moves the idle clock forward; without it a session in steady use would still run out
        // after one idle lifetime.
        storage.TouchSession(credentials->tokenHash, now);
        break;
    case SessionState::Fresh:
        break;
    }
    if (sessionHash)
        *sessionHash = credentials->tokenHash;
    return session->userId;
}

// A result of nullopt is no refusal: it means the request has to go through Handle, which also
// words the errors.
std::optional<ApiResponse> AccountService::AnswerFromMemory(const ApiRequest& r)
{
    // Only the route every client asks most, and only when every step of it would read
    // memory anyway: a remembered session that needs no write, and an account remembered
    // without credits. Anything else takes the full way, which answers the same.
    if (r.path != "/api/getcoin" || r.method != "POST")
        return std::nullopt;
    // A malformed receipt is left to GetCoin, which answers it with 400 once the session has been
    // checked.
    const auto receiptField = Field(r.form, "receipt");
    if (receiptField && !receiptField->empty() && !ParseId(*receiptField))
        return std::nullopt;
    const auto credentials = ReadCredentials(r.form);
    if (!credentials)
        return std::nullopt;
    const int64_t now = Now();
    const auto session = storage.RememberedSession(credentials->tokenHash, now);
    // Accepts Fresh alone, because NeedsTouch calls for a write and Expired for a delete, both of
    // which Authenticate does.
    if (Judge(session, credentials->userId, now) != SessionState::Fresh
        || !storage.RemembersNoCredits(session->userId, now))
        return std::nullopt;
    return CreditAnswer(CreditOffer {}, receiptField.has_value(), now);
}

// Shared by GetCoin and AnswerFromMemory, so both ways give the same shape. The "uptime" member
// carries the clock in whole seconds, which is Unix time with the default clock, not the time
// since the server started.
ApiResponse AccountService::CreditAnswer(const CreditOffer& offer, bool withReceipt, int64_t now)
{
    json answer = { { "coin", offer.coin }, { "gem", offer.gem }, { "uptime", now / 1000 } };
    // Receipt 0 goes out as an empty string. A client that sends it back unchanged confirms
    // nothing, since GetCoin reads an empty receipt as 0.
    if (withReceipt)
        answer["receipt"] = offer.receipt == 0 ? std::string() : std::to_string(offer.receipt);
    return Answer(200, "ok", std::move(answer));
}

// The checks run from cheap to costly: the form, the address lookup, the registration limit, and
// the slow hash last. A request refused early therefore neither uses up the limit nor costs a
// hash.
ApiResponse AccountService::Register(const ApiRequest& r)
{
    const std::string raw = Field(r.form, "email").value_or("");
    if (const auto problem = EmailAddress::CharacterProblem(raw)) {
        spdlog::info("AccountService: registration refused: {}", *problem);
        return Answer(400, "please enter a valid email address");
    }
    const std::string email = NormaliseEmail(raw);
    const std::string passwd = Field(r.form, "passwd").value_or("");
    if (!IsValidEmail(email))
        return Answer(400, "please enter a valid email address");
    if (passwd.size() < kMinPassword)
        return Answer(400, "the password must have at least 8 characters");
    if (passwd.size() > kMaxPassword)
        return Answer(400, "the password must have at most 128 characters");
    // Gives an early answer and no guarantee: of two requests racing for one address both can pass
    // here, and CreateUser below then refuses the loser with the same 409.
    if (storage.FindUserByEmail(email))
        return Answer(409, "this email address is already registered");
    if (auto refused = ReserveNewAddress(r.peer, "too many new accounts, please try again later"))
        return *refused;
    const std::string hash = hasher.Hash(passwd);
    // An empty hash means that hashing failed. Going on would store an account without a usable
    // password.
    if (hash.empty()) {
        spdlog::error("AccountService: password hashing ran out of memory");
        return Answer(503, "the server is busy, please try again");
    }
    const int64_t now = Now();
    const auto id = storage.CreateUser(email, hash, now);
    if (!id)
        return Answer(409, "this email address is already registered");
    // The plain token exists in the answer alone; the storage gets its hash, so the client cannot
    // be given the same token again.
    const std::string token = ServerCrypto::RandomHex(32);
    storage.CreateSession(*id, ServerCrypto::Sha256Hex(token), now, now + config.tokenAbsoluteSeconds * 1000,
        config.tokenIdleSeconds * 1000);
    spdlog::info("AccountService: registered user {}", *id);
    return Answer(200, "register success", { { "userid", *id }, { "email", email }, { "token", token } });
}

// Register and ChangeAccount both come through here and draw on the same two counts, one for the
// peer and one for all peers together. nullopt means the attempt was granted and counted;
// otherwise the finished 429 is returned.
std::optional<ApiResponse> AccountService::ReserveNewAddress(const std::string& peer, const char* refusal)
{
    const int64_t window = config.registrationWindowSeconds * 1000;
    // The prefixes keep the kinds of keys apart: "register-peer:" cannot meet the "peer:" key
    // under which sign-ins from the same peer are counted.
    const AttemptGrant grant = storage.ReserveAttempts(
        { AttemptLimit {
              ServerCrypto::Sha256Hex("register-peer:" + peer), config.maxRegistrationsPerPeer, window },
            AttemptLimit { ServerCrypto::Sha256Hex("register-all"), config.maxRegistrationsInAll, window } },
        Now());
    if (grant.granted)
        return std::nullopt;
    metrics.Count(Metrics::Event::RegistrationLimited);
    spdlog::warn("AccountService: a new address from peer {} refused by the registration limit", peer);
    return TooMany(refusal, grant.retryAtMs);
}

ApiResponse AccountService::TooMany(const std::string& msg, int64_t retryAtMs)
{
    ApiResponse refused = Answer(429, msg);
    // Rounds up to whole seconds so that a client does not come back too early: 1500 ms left gives
    // 2499 / 1000 = 2. A time already reached or passed still gives 1.
    const int64_t wait = std::max<int64_t>(1, (retryAtMs - Now() + 999) / 1000);
    refused.headers.emplace_back("Retry-After", std::to_string(wait));
    return refused;
}

// The order of the two limits, address first and peer second, is the order in which callers read
// the grant: index 0 belongs to the address and index 1 to the peer. Swapping them here would make
// CountFailedSignIn lock the wrong key.
std::optional<ApiResponse> AccountService::ReserveSignIn(
    const std::string& addressKey, const std::string& peerKey, int64_t now, AttemptGrant& grant)
{
    const int64_t window = config.failureWindowSeconds * 1000;
    // The attempt is counted before the slow hash, so parallel guesses cannot all pass the
    // limit; a sign-in that succeeds takes its count back.
    grant = storage.ReserveAttempts({ AttemptLimit { addressKey, config.maxFailuresPerAddress, window },
                                        AttemptLimit { peerKey, config.maxFailuresPerPeer, window } },
        now);
    if (grant.granted)
        return std::nullopt;
    metrics.Count(Metrics::Event::LockedOutTry);
    return TooMany("too many failed sign-ins, please try again later", grant.retryAtMs);
}

// Adds nothing to the failure counts, as ReserveSignIn has already counted the attempt; it turns a
// count that has reached its limit into a lock. Both keys are tested separately, so a single
// failure can lock the address and the peer at once.
void AccountService::CountFailedSignIn(const AttemptGrant& grant, const std::string& addressKey,
    const std::string& peerKey, const std::string& peer, int64_t now)
{
    metrics.Count(Metrics::Event::FailedLogin);
    const int64_t until = now + config.lockoutSeconds * 1000;
    if (grant.counts.at(0) >= config.maxFailuresPerAddress) {
        storage.Lock(addressKey, now, until);
        metrics.Count(Metrics::Event::Lockout);
        spdlog::warn(
            "AccountService: sign-in locked for an address after {} failures", config.maxFailuresPerAddress);
    }
    if (grant.counts.at(1) >= config.maxFailuresPerPeer) {
        storage.Lock(peerKey, now, until);
        metrics.Count(Metrics::Event::Lockout);
        spdlog::warn(
            "AccountService: sign-in locked for peer {} after {} failures", peer, config.maxFailuresPerPeer);
    }
}

// Reserves the attempt, verifies the password, and then either records the failure or gives the
// attempt back and opens a session. The same now is used for the reservation, the lock and the
// session, so these times agree within one request.
ApiResponse AccountService::Login(const ApiRequest& r)
{
    const auto emailField = Field(r.form, "email");
    const auto passwdField = Field(r.form, "passwd");
    if (!emailField || !passwdField)
        return Answer(400, "please enter your email address and password");
    // A NUL or an invisible character would let one address be counted under two keys.
    if (const auto problem = EmailAddress::CharacterProblem(*emailField)) {
        spdlog::info("AccountService: sign-in refused: {}", *problem);
        return Answer(400, "please enter a valid email address");
    }
    const std::string email = NormaliseEmail(*emailField);
    const std::string addressKey = ServerCrypto::Sha256Hex("address:" + email);
    const std::string peerKey = ServerCrypto::Sha256Hex("peer:" + r.peer);
    const int64_t now = Now();
    AttemptGrant grant;
    if (auto refused = ReserveSignIn(addressKey, peerKey, now, grant))
        return *refused;
    const auto user = storage.FindUserByEmail(email);
    bool ok = false;
    // An unknown address still goes through a verification call and gets the same 401 as a wrong
    // password, so the answer does not tell which addresses are registered.
    if (user)
        ok = hasher.Verify(user->passwordHash, *passwdField);
    else
        hasher.VerifyDummy(*passwdField);
    if (!ok) {
        CountFailedSignIn(grant, addressKey, peerKey, r.peer, now);
        return Answer(401, "wrong email address or password");
    }
    // The address starts again from no failures, while the peer gets back just this one attempt.
    // Clearing the peer's count as well would let someone with one working account reset it
    // between guesses at others.
    storage.ClearFailures(addressKey);
    storage.ReleaseAttempt(grant.attemptIds.at(1));
    // A successful sign-in is the moment when the plain password is at hand to be hashed with the
    // current settings. If that hashing fails, the old hash stays and the sign-in still succeeds.
    if (hasher.NeedsRehash(user->passwordHash)) {
        const std::string fresh = hasher.Hash(*passwdField);
        if (!fresh.empty())
            storage.UpdatePasswordHash(user->id, fresh);
    }
    const std::string token = ServerCrypto::RandomHex(32);
    // The session has two ends: a fixed one counted from now, and an idle one that moves with use.
    storage.CreateSession(user->id, ServerCrypto::Sha256Hex(token), now,
        now + config.tokenAbsoluteSeconds * 1000, config.tokenIdleSeconds * 1000);
    return Answer(200, "login success",
        { { "userid", user->id }, { "token", token }, { "email", user->email },
            { "config", storage.NewestCopy(user->id) } });
}

// Ends the session that made the request and no other, so the user's other devices stay signed in.
ApiResponse AccountService::Logout(const ApiRequest& r)
{
    ApiResponse refused;
    std::string tokenHash;
    const auto userId = Authenticate(r.form, refused, &tokenHash);
    if (!userId)
        return refused;
    storage.DeleteSession(tokenHash);
    spdlog::info("AccountService: user {} signed out", *userId);
    return Answer(200, "signed out");
}

// The order matters: the session, then the form, then the current password, and after that the new
// address and the slow hash. Mistakes in the form are refused before ReserveSignIn, so they do not
// count as password guesses.
ApiResponse AccountService::ChangeAccount(const ApiRequest& r)
{
    // A device account of the game (a generated address and password) becomes one a person
    // can sign in to, or any account moves to another address and password. Taking over an
    // account this way needs both its live token and its password: a stolen token alone
    // cannot lock the owner out.
    ApiResponse refused;
    const auto userId = Authenticate(r.form, refused);
    if (!userId)
        return refused;
    const auto passwdField = Field(r.form, "passwd");
    const auto newPasswdField = Field(r.form, "newpasswd");
    if (!passwdField || passwdField->empty())
        return Answer(400, "please enter your current password");
    const std::string raw = Field(r.form, "email").value_or("");
    if (const auto problem = EmailAddress::CharacterProblem(raw)) {
        spdlog::info("AccountService: account change refused: {}", *problem);
        return Answer(400, "please enter a valid email address");
    }
    const std::string email = NormaliseEmail(raw);
    if (!IsValidEmail(email))
        return Answer(400, "please enter a valid email address");
    const std::string newPasswd = newPasswdField.value_or("");
    if (newPasswd.size() < kMinPassword)
        return Answer(400, "the password must have at least 8 characters");
    if (newPasswd.size() > kMaxPassword)
        return Answer(400, "the password must have at most 128 characters");
    // The record supplies the stored address for the limit key and the hash to verify against. The
    // account may be gone although its session was still found, hence the second check.
    const auto user = storage.FindUserById(*userId);
    if (!user)
        return Answer(401, "please sign in again");

    // The current password is guessed against the same limits as a sign-in to the account.
    const std::string addressKey = ServerCrypto::Sha256Hex("address:" + user->email);
    const std::string peerKey = ServerCrypto::Sha256Hex("peer:" + r.peer);
    const int64_t now = Now();
    AttemptGrant grant;
    if (auto locked = ReserveSignIn(addressKey, peerKey, now, grant))
        return *locked;
    // Uses the same reserve, verify and count steps as Login, so a failure here can lock the
    // address for sign-ins too.
    if (!hasher.Verify(user->passwordHash, *passwdField)) {
        CountFailedSignIn(grant, addressKey, peerKey, r.peer, now);
        return Answer(401, "wrong password");
    }
    storage.ClearFailures(addressKey);
    storage.ReleaseAttempt(grant.attemptIds.at(1));

    // The holder may be the account itself: keeping the address and changing just the password is
    // allowed.
    if (const auto holder = storage.FindUserByEmail(email); holder && holder->id != *userId)
        return Answer(409, "this email address is already registered");
    // Counted after the password proved right, so that wrong guesses do not use up the allowance
    // for new addresses.
    if (auto limited = ReserveNewAddress(r.peer, "too many account changes, please try again later"))
        return *limited;
    const std::string hash = hasher.Hash(newPasswd);
    if (hash.empty()) {
        spdlog::error("AccountService: password hashing ran out of memory");
        return Answer(503, "the server is busy, please try again");
    }
    // Decides in the end whether the address is free, in case another request took it after the
    // lookup above.
    if (!storage.ChangeCredentials(*userId, email, hash))
        return Answer(409, "this email address is already registered");
    // Every earlier session ended with the change; the device that made it goes on with this.
    const std::string token = ServerCrypto::RandomHex(32);
    // Has to come after ChangeCredentials, or the new session would end with the earlier ones.
    storage.CreateSession(*userId, ServerCrypto::Sha256Hex(token), now,
        now + config.tokenAbsoluteSeconds * 1000, config.tokenIdleSeconds * 1000);
    spdlog::info("AccountService: user {} changed the account's address and password", *userId);
    return Answer(200, "account changed", { { "userid", *userId }, { "email", email }, { "token", token } });
}

ApiResponse AccountService::PutConfig(const ApiRequest& r)
{
    ApiResponse refused;
    const auto userId = Authenticate(r.form, refused);
    if (!userId)
        return refused;
    const auto copy = Field(r.form, "config");
    if (!copy || copy->empty())
        return Answer(400, "the cloud copy is missing");
    bool tooLarge = false;
    // The limit applies to the decoded size, not to the longer Base64 text. The tooLarge flag
    // separates a copy over the limit, answered with 413, from text that is not Base64, answered
    // with 400.
    if (!ServerCrypto::Base64DecodedSize(*copy, config.maxConfigBytes, tooLarge)) {
        if (tooLarge)
            return Answer(413, "the cloud copy is too large");
        return Answer(400, "the cloud copy is not valid Base64");
    }
    // The text is stored as it arrived, still in Base64, and Login hands the newest copy back
    // under "config".
    storage.StoreCopy(*userId, *copy, Now(), config.keepCopies);
    return Answer(200, "ok");
}

ApiResponse AccountService::GetCoin(const ApiRequest& r)
{
    ApiResponse refused;
    const auto userId = Authenticate(r.form, refused);
    if (!userId)
        return refused;
    const int64_t now = Now();
    // A client that sends "receipt" confirms what it took: the credits of an answer stay
    // pending until the receipt of that answer comes back, so an answer lost on the way loses
    // nothing. A client without the field has its credits marked collected as they are sent.
    const auto receiptField = Field(r.form, "receipt");
    // Stays 0 for an empty receipt, which asks for credits without confirming any. A client starts
    // with an empty receipt, is given, say, "42" with its credits, and sends "42" next time to
    // confirm them.
    int64_t confirmed = 0;
    if (receiptField && !receiptField->empty()) {
        const auto parsed = ParseId(*receiptField);
        if (!parsed)
            return Answer(400, "the receipt is not a number");
        confirmed = *parsed;
    }
    CreditOffer offer;
    // Whether the field is present, not what it holds, chooses between the two ways; an empty
    // receipt still takes the confirming one.
    if (receiptField) {
        offer = storage.OfferCredits(*userId, confirmed, now);
    } else {
        const CreditTotals totals = storage.CollectCredits(*userId, now);
        offer = CreditOffer { totals.coin, totals.gem, 0 };
    }
    if (offer.coin > 0 || offer.gem > 0) {
        metrics.Count(Metrics::Event::CreditCollected);
        spdlog::info("AccountService: user {} is handed {} coin and {} gem", *userId, offer.coin, offer.gem);
    }
    return CreditAnswer(offer, receiptField.has_value(), now);
}

// Needs no sign-in, as the price list is the same for everybody. The price goes out in cents;
// Checkout turns it into dollars for its page.
ApiResponse AccountService::ListCoin(const ApiRequest&)
{
    json data = json::array();
    for (const auto& g : goods.All())
        data.push_back({ { "goodsid", g.goodsId }, { "coin", g.coin }, { "image", g.image },
            { "price", g.priceCents }, { "type", g.type } });
    return Answer(200, "ok", { { "data", data } });
}

// Checks the form of the method name, 1 to 32 letters, digits, "_" or "-", before choosing.
// nullptr means a malformed name or no provider at all; otherwise the pointer stays owned by
// providers and must not be deleted.
PaymentProvider* AccountService::ProviderFor(const std::string& paymentId)
{
    // Every payment method of the game's pay window goes to the one provider configured; a
    // real deployment puts its provider first.
    if (paymentId.empty() || paymentId.size() > 32
        || paymentId.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_-")
            != std::string::npos)
        return nullptr;
    return providers.empty() ? nullptr : providers.front().get();
}

// The payment routes report their outcome through this HTML page instead of the JSON of Answer,
// since the player reads it in the pay window.
ApiResponse AccountService::MessagePage(int status, const std::string& title, const std::string& text) const
{
    ApiResponse p;
    p.status = status;
    p.contentType = "text/html; charset=utf-8";
    p.body = pages.message.Render({ { "title", title }, { "text", text } });
    AddPageHeaders(p);
    return p;
}

// Exchanges the session for a ticket that fixes the user, the goods, the payment method and an
// expiry time. The redirect then moves the browser to an address that holds the ticket instead of
// the session token.
ApiResponse AccountService::StartPayment(const ApiRequest& r)
{
    ApiResponse refused;
    const auto userId = Authenticate(r.query, refused);
    // The JSON refusal from Authenticate is set aside for a readable page.
    if (!userId)
        return MessagePage(401, "Please sign in again",
            "This payment link is no longer valid. Sign in to the game again and reopen the store.");
    // A missing goods id becomes an empty string, which ParseId refuses, so it ends in the same
    // 404 as an unknown one.
    const auto goodsId = ParseId(Field(r.query, "goodsid").value_or(""));
    const Goods* item = goodsId ? goods.Find(*goodsId) : nullptr;
    if (!item)
        return MessagePage(
            404, "Unknown goods", "These goods are not on sale. Reopen the store in the game.");
    const std::string paymentId = Field(r.query, "paymentid").value_or("");
    if (!ProviderFor(paymentId))
        return MessagePage(400, "Payment unavailable", "This payment method is not available.");
    const std::string ticket = ServerCrypto::RandomHex(32);
    const int64_t now = Now();
    storage.CreateTicket(ServerCrypto::Sha256Hex(ticket),
        TicketRecord { *userId, item->goodsId, paymentId, now + config.ticketSeconds * 1000 }, now);
    ApiResponse redirect;
    redirect.status = 303;
    redirect.contentType = "text/plain";
    redirect.headers.emplace_back("Location", "/api/payment/checkout?ticket=" + ticket);
    // The redirect needs these headers too, because its Location contains the ticket and must not
    // be cached.
    AddPageHeaders(redirect);
    return redirect;
}

// Looks the ticket up without redeeming it, so the page can be reloaded until the ticket is used
// or expires. An unknown, used or expired ticket and goods no longer on sale all get the same 410.
ApiResponse AccountService::Checkout(const ApiRequest& r)
{
    const std::string ticket = Field(r.query, "ticket").value_or("");
    // The form is checked first, so malformed text never reaches the storage.
    const auto found
        = IsHexToken(ticket) ? storage.FindTicket(ServerCrypto::Sha256Hex(ticket), Now()) : std::nullopt;
    const Goods* item = found ? goods.Find(found->goodsId) : nullptr;
    PaymentProvider* provider = found ? ProviderFor(found->paymentId) : nullptr;
    if (!item || !provider)
        return MessagePage(410, "Link expired",
            "This payment link has expired or was already used. Reopen the store in the game.");
    ApiResponse p;
    p.contentType = "text/html; charset=utf-8";
    // The payment step is given the plain ticket, which the storage cannot supply because it was
    // given just the hash. Pay expects it back in the form field "ticket".
    p.body = pages.checkout.Render({
        { "amount", item->coin },
        { "kind", item->type == "gem" ? "gems" : "gold coins" },
        { "price", Dollars(item->priceCents) },
        { "provider", provider->Name() },
        { "step", provider->PaymentStep(ticket, *item) },
    });
    AddPageHeaders(p);
    return p;
}

// Works without a session: the ticket stands for the user who started the payment. The provider
// confirms first and the ticket is redeemed afterwards, so nothing is credited for an unconfirmed
// payment.
ApiResponse AccountService::Pay(const ApiRequest& r)
{
    const std::string ticket = Field(r.form, "ticket").value_or("");
    const std::string ticketHash = ServerCrypto::Sha256Hex(ticket);
    const int64_t now = Now();
    const auto found = IsHexToken(ticket) ? storage.FindTicket(ticketHash, now) : std::nullopt;
    // The goods come from the ticket and the amount from the catalog, so no form field can change
    // what is credited.
    const Goods* item = found ? goods.Find(found->goodsId) : nullptr;
    PaymentProvider* provider = found ? ProviderFor(found->paymentId) : nullptr;
    if (!item || !provider)
        return MessagePage(410, "Link expired",
            "This payment link has expired or was already used. Reopen the store in the game.");
    // A payment that fails leaves the ticket unredeemed, and the player can try again until it
    // expires.
    const PaymentResult paid = provider->Confirm(ticket, r.form);
    if (!paid.paid)
        return MessagePage(
            402, "Payment failed", paid.error.empty() ? "The payment did not go through." : paid.error);
    const bool gem = item->type == "gem";
    const int64_t amount = item->Amount();
    // Coin comes before gem in the arguments: 50 gems are passed as 0 and 50, 50 coins as 50 and
    // 0. The provider's name in front of the transaction id keeps equal ids of different providers
    // apart.
    const auto redeemed = storage.RedeemTicket(
        ticketHash, now, gem ? 0 : amount, gem ? amount : 0, provider->Name() + ":" + paid.transactionId);
    if (!redeemed)
        return MessagePage(410, "Link expired",
            "This payment link has expired or was already used. Reopen the store in the game.");
    // The result has three cases. nullopt above means the ticket could not be redeemed, true means
    // this call added the credit, and false shows the same thank-you page without counting or
    // logging a credit.
    if (*redeemed) {
        metrics.Count(Metrics::Event::CreditAdded);
        metrics.AddCredited(item->type, amount);
        spdlog::info("AccountService: payment {}:{} credits user {} with {} {}", provider->Name(),
            paid.transactionId, found->userId, amount, item->type);
    }
    return MessagePage(200, "Thank you",
        "Your payment is complete. Close the pay window in the game to receive your " + item->coin + " "
            + (gem ? "gems" : "gold coins") + ".");
}
