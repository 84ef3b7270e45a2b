#pragma once

#include "GoodsCatalog.h"
#include "Metrics.h"
#include "PageTemplate.h"
#include "PasswordHasher.h"
#include "PaymentProvider.h"
#include "ServerConfig.h"
#include "Storage.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// A request as the routes see it, apart from the HTTP library: the query fields and, for a
// form POST, the body fields, each decoded.
struct ApiRequest {
    std::string method {};
    std::string path {};
    FormFields query {};
    FormFields form {};
    std::string peer {};
};

struct ApiResponse {
    int status { 200 };
    std::string contentType { "application/json" };
    std::string body {};
    std::vector<std::pair<std::string, std::string>> headers {};
};

// The pages that the server shows in a browser.
struct ServerPages {
    PageTemplate terms {};
    PageTemplate privacy {};
    PageTemplate checkout {};
    PageTemplate message {};

    // Loads the four pages from DIR/server; an error text names the file that failed.
    std::optional<std::string> Load(const std::string& dataDir);
};

// Every route of the account server. Errors become a status code here and nowhere else: a JSON
// answer whose code equals the HTTP status and whose msg a player can read, or a page.
class AccountService {
public:
    using Clock = std::function<int64_t()>;

    AccountService(const ServerConfig& config, Storage& storage, GoodsCatalog goods, ServerPages pages,
        Metrics& metrics, Clock clock = {});

    ApiResponse Handle(const ApiRequest& request);
    // The answer Handle would give, when it can be had from what the storage remembers without
    // waiting on the database; nothing otherwise (then Handle is the way).
    std::optional<ApiResponse> AnswerFromMemory(const ApiRequest& request);
    // The fixed name of the route a path belongs to, for metrics and logs.
    static std::string RouteName(const std::string& path);

    // What answering a route may wait for, so that the HTTP side runs it where waiting holds
    // up nothing else: Cheap routes answer from memory, Storage routes wait on the database,
    // Hashing routes on argon2id.
    enum class RouteCost { Cheap, Storage, Hashing };
    static RouteCost CostOf(const std::string& method, const std::string& path);

    void AddProvider(std::unique_ptr<PaymentProvider> provider);
    // Trimmed, NFKC and case-folded, as addresses are stored.
    static std::string NormaliseEmail(const std::string& email);
    static bool IsValidEmail(const std::string& email);

    PasswordHasher& Hasher() { return hasher; }

private:
    ApiResponse Register(const ApiRequest& r);
    ApiResponse Login(const ApiRequest& r);
    ApiResponse PutConfig(const ApiRequest& r);
    ApiResponse GetCoin(const ApiRequest& r);
    ApiResponse Logout(const ApiRequest& r);
    ApiResponse ChangeAccount(const ApiRequest& r);
    ApiResponse ListCoin(const ApiRequest& r);
    ApiResponse StartPayment(const ApiRequest& r);
    ApiResponse Checkout(const ApiRequest& r);
    ApiResponse Pay(const ApiRequest& r);
    ApiResponse Ready(const ApiRequest& r);
    ApiResponse Health(const ApiRequest& r);
    ApiResponse MetricsPage(const ApiRequest& r);
    ApiResponse TermsPage(const ApiRequest& r);
    ApiResponse PrivacyPage(const ApiRequest& r);

    struct Credentials {
        int64_t userId { 0 };
        std::string tokenHash {};
    };
    enum class SessionState { Fresh, NeedsTouch, Expired, Refused };
    // The user id and token of a request in their checked form; nothing when malformed.
    static std::optional<Credentials> ReadCredentials(const FormFields& fields);
    // Whether a session lets the user claimed in: refused (unknown, or another user's), ended,
    // or alive (and whether its idle clock is due to be written back).
    SessionState Judge(const std::optional<SessionRecord>& session, int64_t claimedUserId, int64_t now) const;
    ApiResponse CreditAnswer(const CreditOffer& offer, bool withReceipt, int64_t now);
    // The user id of a live session whose token belongs to the user id given; nothing after
    // filling the refusal into error. sessionHash, when given, receives the session's key.
    std::optional<int64_t> Authenticate(
        const FormFields& fields, ApiResponse& error, std::string* sessionHash = nullptr);
    // Reserves a sign-in attempt of an address and a peer, and after a wrong password counts
    // it and locks what went over its limit; nothing when the attempt may go on (then grant
    // holds it), else the refusal.
    std::optional<ApiResponse> ReserveSignIn(
        const std::string& addressKey, const std::string& peerKey, int64_t now, AttemptGrant& grant);
    void CountFailedSignIn(const AttemptGrant& grant, const std::string& addressKey,
        const std::string& peerKey, const std::string& peer, int64_t now);
    // The registration limits, which every new address on the server passes.
    std::optional<ApiResponse> ReserveNewAddress(const std::string& peer, const char* refusal);
    // A 429 answer that says when to come back.
    ApiResponse TooMany(const std::string& msg, int64_t retryAtMs);
    ApiResponse MessagePage(int status, const std::string& title, const std::string& text) const;
    PaymentProvider* ProviderFor(const std::string& paymentId);
    int64_t Now() const { return clock(); }

    const ServerConfig& config;
    Storage& storage;
    GoodsCatalog goods;
    ServerPages pages;
    Metrics& metrics;
    Clock clock;
    PasswordHasher hasher;
    std::vector<std::unique_ptr<PaymentProvider>> providers {};
};
