/*
 * Talks to the account server from coroutines, so frames go on while a request is open. An entry
 * point checks its identifiers and starts a routine; the routine sends a form through Send, waits
 * frame by frame, parses the body, and then either shows the server's error or runs the callback.
 * Send takes the address from the settings for each request and refuses one that IsAcceptableBase
 * rejects. If nothing could be sent or the answer cannot be parsed, the log is the only report and
 * no callback runs; signing out is the exception, as its callback runs regardless.
 */
#include "online/HttpDataManager.h"

#include "core/UIScript.h"
#include "online/PlayerDataModel.h"

#include "platform/HttpClient.h"
#include "platform/Log.h"
#include "platform/Platform.h"
#include "platform/ProcessState.h"
#include "platform/Settings.h"
#include "platform/Time.h"

#include <algorithm>
#include <cctype>

HttpDataManager* HttpDataManager::instance { nullptr };

namespace {
const bool registered
    = ProcessState::Register("HttpDataManager", [] { HttpDataManager::instance = nullptr; });

// The lambda takes unsigned char because std::tolower is undefined for the negative values that a
// signed char gives for non-ASCII bytes.
std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}
}

void HttpDataManager::Awake()
{
    // A second manager leaves the first in place and does not initialise the user data again.
    if (instance)
        return;
    instance = this;
    auto& model = PlayerDataModel::GetInstance();
    // The user data is set up before the automatic login is resumed, and the instance is already
    // set when either call runs.
    model.InitUserData();
    model.ResumeAutoLogin();
}

void HttpDataManager::Start()
{
    StartRoutine(FetchGoodsListLater());
}

void HttpDataManager::OnDestroy()
{
    // A second manager that never became the instance must not clear the pointer to the one in
    // use.
    if (instance == this)
        instance = nullptr;
}

Routine HttpDataManager::FetchGoodsListLater()
{
    // Puts off the model's GetInit by GoodsListDelay seconds without holding up Start.
    co_await Seconds { GoodsListDelay };
    PlayerDataModel::GetInstance().GetInit();
}

// ---- entry points ----

void HttpDataManager::UserLogin(
    const std::string& email, const std::string& passwd, LoginCallback cb, ErrorCallback errcb)
{
    // The routine takes its strings by value. References to the caller's strings could dangle once
    // it has been suspended.
    StartRoutine(UserLoginByServer(email, passwd, std::move(cb), std::move(errcb)));
}

void HttpDataManager::UserRegister(
    const std::string& email, const std::string& passwd, RegisterCallback cb, ErrorCallback errcb)
{
    StartRoutine(UserRegisterByServer(email, passwd, std::move(cb), std::move(errcb)));
}

void HttpDataManager::SetData(
    const std::string& userID, const std::string& token, const std::string& json, DoneCallback cb)
{
    // Tests the user ID held by the model, not the one passed in. When it is empty nothing is sent
    // and the callback does not run.
    if (PlayerDataModel::GetInstance().userID.empty()) {
        Log::Warn("ID Error! It's empty.");
        return;
    }
    StartRoutine(SetDataByServer(userID, token, json, std::move(cb)));
}

void HttpDataManager::GetShopInfo(const std::string& userID, const std::string& token, CoinCallback cb)
{
    std::string uptime = Uptime();
    if (PlayerDataModel::GetInstance().userID.empty()) {
        Log::Warn("ID Error! It's empty.");
        return;
    }
    // The same request as GetCredits, but without a receipt: std::nullopt leaves that field out of
    // the form. The lambda passes on only the coin and gem values of the answer.
    StartRoutine(GetShopInfoByServer(
        userID, token, std::move(uptime), std::nullopt, [cb = std::move(cb)](const getcoin_Json& answer) {
            if (cb)
                cb(answer.coin, answer.gem);
        }));
}

void HttpDataManager::GetCredits(
    const std::string& userID, const std::string& token, const std::string& receipt, CreditCallback cb)
{
    std::string uptime = Uptime();
    if (PlayerDataModel::GetInstance().userID.empty()) {
        Log::Warn("ID Error! It's empty.");
        return;
    }
    // The receipt goes along even when it is an empty string, because the optional then still
    // holds a value.
    StartRoutine(GetShopInfoByServer(userID, token, std::move(uptime), receipt, std::move(cb)));
}

void HttpDataManager::SignOut(const std::string& userID, const std::string& token, DoneCallback cb)
{
    // With no session to end there is nothing to send, so the callback runs at once, inside this
    // call and not from a later frame.
    if (userID.empty() || token.empty()) {
        if (cb)
            cb();
        return;
    }
    StartRoutine(SignOutByServer(userID, token, std::move(cb)));
}

void HttpDataManager::ChangeAccount(const std::string& userID, const std::string& token,
    const std::string& passwd, const std::string& email, const std::string& newPasswd, RegisterCallback cb,
    ErrorCallback errcb)
{
    // Returns without running either callback, so a caller that waits for one must check the
    // identifiers itself.
    if (userID.empty() || token.empty()) {
        Log::Warn("ID Error! It's empty.");
        return;
    }
    StartRoutine(ChangeAccountByServer({ { "userid", userID }, { "token", token }, { "passwd", passwd },
                                           { "email", email }, { "newpasswd", newPasswd } },
        std::move(cb), std::move(errcb)));
}

// The token is ignored, and the user ID is only tested for being empty; neither is sent.
void HttpDataManager::GetShopList(const std::string& userID, const std::string&, ListCallback cb)
{
    if (userID.empty()) {
        Log::Warn("ID Error! It's empty.");
        return;
    }
    StartRoutine(GetShopListByServer(std::move(cb)));
}

// ---- helpers ----

std::string HttpDataManager::Uptime()
{
    // The current Unix time in milliseconds as decimal text, not the time since the program
    // started.
    return std::to_string(Time::NowUnixMillis());
}

// Accepts any HTTPS address that has something after the scheme, and plain HTTP only to the local
// machine. On refusal `why` holds the reason for the log; on success it is left alone.
bool HttpDataManager::IsAcceptableBase(const std::string& base, std::string& why)
{
    const std::string lower = Lower(base);
    if (lower.rfind("https://", 0) == 0) {
        if (lower.size() == 8) {
            why = "it names no host";
            return false;
        }
        return true;
    }
    if (lower.rfind("http://", 0) != 0) {
        why = "it is not an HTTPS address";
        return false;
    }
    // Plain HTTP only to this machine: the host part up to the port, path or end.
    std::string rest = lower.substr(7);
    std::string host;
    // An IPv6 host stands in brackets because it contains colons: "[::1]:8080" gives "::1", where
    // cutting at the first colon would give "[". Without a closing bracket the host is empty and
    // fails the loopback test.
    if (!rest.empty() && rest[0] == '[') {
        const auto close = rest.find(']');
        host = close == std::string::npos ? std::string() : rest.substr(1, close - 1);
    } else {
        host = rest.substr(0, rest.find_first_of(":/?#"));
    }
    // In "localhost:1@other" the cut above yields "localhost", yet the connection would go to
    // "other". Without an '@' find gives npos, which is less than nothing, so the test is false.
    if (rest.find('@') < rest.find_first_of("/?#")) {
        why = "it carries user information";
        return false;
    }
    // The prefix "127." alone would also match a host name such as "127.example", so the rest must
    // consist of digits and dots.
    const bool loopback = host == "localhost" || host == "::1"
        || (host.rfind("127.", 0) == 0 && host.find_first_not_of("0123456789.") == std::string::npos);
    if (!loopback) {
        why = "plain HTTP is only allowed to a loopback address";
        return false;
    }
    return true;
}

// Returns the configured address ready for a path to be appended, or an empty string, which tells
// Send not to send.
std::string HttpDataManager::BaseAddress()
{
    std::string base = Settings::Current().serverUrl;
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    std::string why;
    if (base.empty()) {
        Log::Warn("HttpDataManager: no account server address is set; nothing is sent");
        return {};
    }
    if (!IsAcceptableBase(base, why)) {
        Log::Error("HttpDataManager: refusing the server address '{}': {}", base.substr(0, 100), why);
        return {};
    }
    return base;
}

std::string HttpDataManager::LoggableReply(const std::string& body)
{
    // The whole body is withheld if the word occurs anywhere in it, in any case. That also hides
    // some harmless replies, but no session token under such a key reaches the log.
    if (Lower(body).find("token") != std::string::npos)
        return "<reply withheld: it holds a token>";
    return ServerAnswer::Printable(body, LoggedReplyLength);
}

// A transport error comes before the HTTP status. Status 0 without an error text gives an empty
// string, as does 200 to 299; 404 gives "HTTP 404".
std::string HttpDataManager::RequestError(const WebRequest& request)
{
    if (!request.error.empty())
        return request.error;
    if (request.status != 0 && (request.status < 200 || request.status >= 300))
        return "HTTP " + std::to_string(request.status);
    return {};
}

void HttpDataManager::DataError(
    const char* prefix, const char* separator, const WebRequest& request, const std::string& why)
{
    Log::Warn("{}{}{}{}", prefix, ServerAnswer::Printable(RequestError(request), LoggedReplyLength),
        separator, LoggableReply(request.body));
    // With a transport error the parser's reason would add nothing, so it is logged only when the
    // request itself reported none.
    if (request.error.empty())
        Log::Info(
            "HttpDataManager: the answer from {} was not read: {}", request.request.url.substr(0, 200), why);
}

void HttpDataManager::ShowError(int code, const std::string& msg)
{
    // Code and message are joined without a separator: 401 and "Denied" appear as "401Denied".
    if (UIScript::instance)
        UIScript::instance->TextAllert(std::to_string(code) + msg);
    else
        Log::Warn("HttpDataManager: server error {} ({}) with no alert line to show it", code,
            ServerAnswer::Printable(msg, LoggedReplyLength));
}

// Returns null when there is no usable address or no HTTP client. The reason is already logged by
// then, so the routines simply end on null.
std::shared_ptr<WebRequest> HttpDataManager::Send(
    const std::string& method, const std::string& path, Form form)
{
    const std::string base = BaseAddress();
    if (base.empty())
        return nullptr;
    if (!Platform::HasHttp()) {
        Log::Error("HttpDataManager: no HTTP client is installed; {} was not sent", path);
        return nullptr;
    }
    HttpRequest request;
    request.method = method;
    request.url = base + path;
    request.form = std::move(form);
    return Platform::Http().Send(std::move(request));
}

// The wait every routine makes: until the platform reports the request finished, then up to
// CompletionWait of real time more while it still does not call itself done. Frames are awaited
// one by one (not with Until, whose predicate GCC 12 destroys twice inside a coroutine); the
// answer lands in the frame's HTTP poll, before routines run, so it is seen in that same frame.
#define RUNEDEEP_AWAIT_ANSWER(request)                                                                       \
    while (!request->isDone)                                                                                 \
        co_await NextFrame {};                                                                               \
    {                                                                                                        \
        const float noted = Time::realtimeSinceStartup();                                                    \
        while (!request->isDone && Time::realtimeSinceStartup() - noted < CompletionWait)                    \
            co_await NextFrame {};                                                                           \
    }

// Holds back a success callback for SuccessDelay of real time. It is a macro because co_await has
// to stand in the body of the waiting coroutine itself.
#define RUNEDEEP_WAIT_SUCCESS_DELAY()                                                                        \
    {                                                                                                        \
        const float parsed = Time::realtimeSinceStartup();                                                   \
        while (Time::realtimeSinceStartup() - parsed < SuccessDelay)                                         \
            co_await NextFrame {};                                                                           \
    }

// ---- the routines ----

Routine HttpDataManager::UserLoginByServer(
    std::string email, std::string passwd, LoginCallback cb, ErrorCallback errcb)
{
    // The routine holds a shared pointer to the request, which keeps it alive across the frames of
    // the wait.
    auto request = Send("POST", "/api/login", { { "email", email }, { "passwd", passwd } });
    if (!request)
        co_return;
    RUNEDEEP_AWAIT_ANSWER(request)
    login_Json answer;
    std::string why;
    // The body is parsed whatever the HTTP status was, so an error status with a readable answer
    // is judged by the code inside that answer. A failed parse does not run errcb.
    if (!ServerAnswer::Parse(request->body, answer, why)) {
        DataError("UserLoginByServer data error:", "::", *request, why);
        co_return;
    }
    // This code is a field of the server's answer, not the HTTP status. A refusal is both shown to
    // the player and passed to errcb, without the delay that success gets.
    if (answer.code != 200) {
        ShowError(answer.code, answer.msg);
        if (errcb)
            errcb(answer.msg);
        co_return;
    }
    RUNEDEEP_WAIT_SUCCESS_DELAY()
    Log::Info("UserLoginByServer success! ,msg:{},code:{}",
        ServerAnswer::Printable(answer.msg, LoggedReplyLength), answer.code);
    if (cb)
        cb(answer);
}

Routine HttpDataManager::UserRegisterByServer(
    std::string email, std::string passwd, RegisterCallback cb, ErrorCallback errcb)
{
    // Not a coroutine itself: it returns the shared account routine, started with the path and log
    // texts for registering.
    return AccountByServer("/api/register", { { "email", email }, { "passwd", passwd } },
        { "UserRegisterByServer", "ˢUserRegisterByServer data error:", ":����:" }, std::move(cb),
        std::move(errcb));
}

// Registering and changing an account answer alike: the account's id and a fresh token.
Routine HttpDataManager::AccountByServer(
    std::string path, Form form, AccountRoute route, RegisterCallback cb, ErrorCallback errcb)
{
    // The form is moved into the request and must not be used again below.
    auto request = Send("POST", path, std::move(form));
    if (!request)
        co_return;
    RUNEDEEP_AWAIT_ANSWER(request)
    register_Json answer;
    std::string why;
    if (!ServerAnswer::Parse(request->body, answer, why)) {
        DataError(route.dataError, route.separator, *request, why);
        co_return;
    }
    if (answer.code != 200) {
        ShowError(answer.code, answer.msg);
        if (errcb)
            errcb(answer.msg);
        co_return;
    }
    // Unlike login, this routine runs the callback without the success delay.
    Log::Info("{} success! ,msg:{},code:{}", route.name,
        ServerAnswer::Printable(answer.msg, LoggedReplyLength), 200);
    if (cb)
        cb(answer);
}

Routine HttpDataManager::SetDataByServer(
    std::string userID, std::string token, std::string json, DoneCallback cb)
{
    // The JSON text travels as one form field, "config", and is not examined here.
    auto request
        = Send("POST", "/api/putconfig", { { "userid", userID }, { "token", token }, { "config", json } });
    if (!request)
        co_return;
    RUNEDEEP_AWAIT_ANSWER(request)
    putconfig_Json answer;
    std::string why;
    if (!ServerAnswer::Parse(request->body, answer, why)) {
        DataError("SetDataByServer data error:", "::", *request, why);
        co_return;
    }
    // A refusal is shown on the alert line, but the caller is not told: the callback runs on
    // success only.
    if (answer.code != 200) {
        ShowError(answer.code, answer.msg);
        co_return;
    }
    RUNEDEEP_WAIT_SUCCESS_DELAY()
    if (cb)
        cb();
}

Routine HttpDataManager::GetShopInfoByServer(std::string userID, std::string token, std::string uptime,
    std::optional<std::string> receipt, CreditCallback cb)
{
    Form form { { "userid", userID }, { "token", token }, { "uptime", uptime } };
    // This field is the only difference between asking for the balance and handing in a receipt;
    // both use the same path and answer type.
    if (receipt)
        form.emplace_back("receipt", *receipt);
    auto request = Send("POST", "/api/getcoin", std::move(form));
    if (!request)
        co_return;
    RUNEDEEP_AWAIT_ANSWER(request)
    getcoin_Json answer;
    std::string why;
    if (!ServerAnswer::Parse(request->body, answer, why)) {
        DataError("GetShopCoinByServer data error:", "::", *request, why);
        co_return;
    }
    if (answer.code != 200) {
        ShowError(answer.code, answer.msg);
        co_return;
    }
    Log::Info("GetShopCoinByServer success! ,msg:{},code:{}",
        ServerAnswer::Printable(answer.msg, LoggedReplyLength), 200);
    if (cb)
        cb(answer);
}

Routine HttpDataManager::SignOutByServer(std::string userID, std::string token, DoneCallback cb)
{
    auto request = Send("POST", "/api/logout", { { "userid", userID }, { "token", token } });
    // Whatever the outcome, the callback below runs: nothing sent, no readable answer, a refusal
    // or success. A caller can therefore finish its own sign-out without a working connection,
    // after the wait if a request went out.
    if (request) {
        RUNEDEEP_AWAIT_ANSWER(request)
        putconfig_Json answer;
        std::string why;
        // Neither failure is shown to the player. The log prefers the transport error and falls
        // back to the parser's reason when there is none.
        if (!ServerAnswer::Parse(request->body, answer, why))
            Log::Warn("HttpDataManager: the sign-out was not confirmed by the server: {}",
                ServerAnswer::Printable(request->error.empty() ? why : request->error, LoggedReplyLength));
        else if (answer.code != 200)
            Log::Info("HttpDataManager: the server did not sign out the session: {} {}", answer.code,
                ServerAnswer::Printable(answer.msg, LoggedReplyLength));
    }
    if (cb)
        cb();
}

Routine HttpDataManager::ChangeAccountByServer(Form form, RegisterCallback cb, ErrorCallback errcb)
{
    // The same routine as registering, since the answer has the same form; only the path, fields
    // and log texts differ.
    return AccountByServer("/api/changeaccount", std::move(form),
        { "ChangeAccountByServer", "ChangeAccountByServer data error:", "::" }, std::move(cb),
        std::move(errcb));
}

Routine HttpDataManager::GetShopListByServer(ListCallback cb)
{
    // A GET with an empty form, so the request carries nothing about the user.
    auto request = Send("GET", "/api/listcoin", {});
    if (!request)
        co_return;
    RUNEDEEP_AWAIT_ANSWER(request)
    listcoin_Json answer;
    std::string why;
    if (!ServerAnswer::Parse(request->body, answer, why)) {
        DataError("GetShopListByServer data error:", "::", *request, why);
        co_return;
    }
    if (answer.code != 200) {
        ShowError(answer.code, answer.msg);
        co_return;
    }
    // The list can be absent from a successful answer. It then counts as 0 here and is passed on
    // as it is, so the callback has to cope with that.
    Log::Info("GetShopListByServer success! , Count:{}", answer.data ? answer.data->size() : 0);
    if (cb)
        cb(answer.data);
}
