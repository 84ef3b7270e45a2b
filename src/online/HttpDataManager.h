#pragma once

#include "online/ServerAnswer.h"

#include "platform/Component.h"
#include "platform/Routine.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct WebRequest;

// The only code that talks to the account server. Each request is a routine on this object:
// it sends, waits for the answer, reads it into its record and reports through callbacks. A
// reply that does not parse is logged and runs no callback; an error code is shown on the alert
// line (login and register also pass the message to their error callback). When the object is
// destroyed with a request in flight, that request's callbacks never run.
class HttpDataManager : public Component {
public:
    using LoginCallback = std::function<void(const login_Json&)>;
    using RegisterCallback = std::function<void(const register_Json&)>;
    using ErrorCallback = std::function<void(const std::string&)>;
    using DoneCallback = std::function<void()>;
    using CoinCallback = std::function<void(int coin, int gem)>;
    using CreditCallback = std::function<void(const getcoin_Json&)>;
    using ListCallback = std::function<void(const std::optional<std::vector<shopdetail>>&)>;

    // The first object created while none is registered; cleared when that one is destroyed.
    static HttpDataManager* instance;

    // Real seconds the routine keeps testing for completion once the platform reports it.
    static constexpr float CompletionWait = 3;
    // Real seconds login and upload wait after a successful reply before their callback.
    static constexpr float SuccessDelay = 0.5f;
    // Game seconds after start before the goods list is fetched.
    static constexpr float GoodsListDelay = 1;
    // A data-error line shows at most this much of the reply.
    static constexpr size_t LoggedReplyLength = 200;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void UserLogin(
        const std::string& email, const std::string& passwd, LoginCallback cb, ErrorCallback errcb);
    void UserRegister(
        const std::string& email, const std::string& passwd, RegisterCallback cb, ErrorCallback errcb);
    // Upload of the enciphered profile; needs a stored user id.
    void SetData(
        const std::string& userID, const std::string& token, const std::string& json, DoneCallback cb);
    // Pending coin and gem credits; needs a stored user id. The server marks them collected as
    // it answers, so an answer that does not arrive loses them: the account model asks through
    // GetCredits instead.
    void GetShopInfo(const std::string& userID, const std::string& token, CoinCallback cb);
    // Pending credits that stay on the server until confirmed: `receipt` is the receipt of the
    // last answer whose credits were taken (empty for none), and the answer's own receipt is to
    // be sent with the next request.
    void GetCredits(
        const std::string& userID, const std::string& token, const std::string& receipt, CreditCallback cb);
    // Ends the session on the server, so that the token stops working there too. `cb` runs when
    // the server answered or could not be reached, or at once when nothing could be sent:
    // signing out never waits on the server.
    void SignOut(const std::string& userID, const std::string& token, DoneCallback cb);
    // Moves the signed-in account to another address and password: the server checks the
    // token and the current password, and answers with the account's new token (the record of
    // a registration). Server errors are shown and passed to errcb as for a registration.
    void ChangeAccount(const std::string& userID, const std::string& token, const std::string& passwd,
        const std::string& email, const std::string& newPasswd, RegisterCallback cb, ErrorCallback errcb);
    // The web-store goods; needs the user id given.
    void GetShopList(const std::string& userID, const std::string& token, ListCallback cb);

    // Kept from the platform-services build; they have nothing to do here.
    std::string GetCloudText() const { return {}; }
    void DeleteSave() { }
    void CloudSaveGame(const std::string&, DoneCallback) { }
    void CloudLoadGame() { }

    // Milliseconds since 1970-01-01 UTC of the wall clock, as plain decimal digits.
    static std::string Uptime();
    // The server's base address without a trailing '/', or empty (with a log line) when it
    // must not be used: anything but HTTPS, except plain HTTP to this machine.
    static std::string BaseAddress();
    static bool IsAcceptableBase(const std::string& base, std::string& why);
    // What a data-error line may show of a reply: at most LoggedReplyLength bytes of valid
    // UTF-8 with its control characters escaped, and nothing at all of a reply that holds a token.
    static std::string LoggableReply(const std::string& body);

private:
    using Form = std::vector<std::pair<std::string, std::string>>;
    // Sends and waits as every routine does; null when nothing could be sent.
    std::shared_ptr<WebRequest> Send(const std::string& method, const std::string& path, Form form);
    static std::string RequestError(const WebRequest& request);
    static void ShowError(int code, const std::string& msg);
    // The routine's data-error line, and why the answer could not be read.
    static void DataError(
        const char* prefix, const char* separator, const WebRequest& request, const std::string& why);

    Routine UserLoginByServer(std::string email, std::string passwd, LoginCallback cb, ErrorCallback errcb);
    Routine UserRegisterByServer(
        std::string email, std::string passwd, RegisterCallback cb, ErrorCallback errcb);
    Routine SetDataByServer(std::string userID, std::string token, std::string json, DoneCallback cb);
    Routine GetShopInfoByServer(std::string userID, std::string token, std::string uptime,
        std::optional<std::string> receipt, CreditCallback cb);
    Routine SignOutByServer(std::string userID, std::string token, DoneCallback cb);
    Routine ChangeAccountByServer(Form form, RegisterCallback cb, ErrorCallback errcb);
    // The log texts of one account route: its name and the parts of its data-error line.
    struct AccountRoute {
        const char* name;
        const char* dataError;
        const char* separator;
    };
    Routine AccountByServer(
        std::string path, Form form, AccountRoute route, RegisterCallback cb, ErrorCallback errcb);
    Routine GetShopListByServer(ListCallback cb);
    Routine FetchGoodsListLater();
};
