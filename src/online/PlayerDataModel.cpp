/*
 * Holds the signed-in account in memory, mirrors it to the preferences and the credential storage,
 * and moves data between the account server and the save store. Requests go out through
 * HttpDataManager::instance; answers that change the account look the model up again with
 * GetInstance, since Reset may have destroyed the one that asked. Sign-in, registration and
 * account change all end in SetUserData. Uploads start in SaveData, which asks the save store to
 * write; the store's uploader then comes back through SetData. InitUserData has to run before
 * AutoLogin, which uses the e-mail and password already in memory.
 */
#include "online/PlayerDataModel.h"

#include "core/CloudUploader.h"
#include "core/Currency.h"
#include "core/GameGPS.h"
#include "core/GameState.h"
#include "core/UIScript.h"
#include "online/HttpDataManager.h"

#include "platform/Log.h"
#include "platform/Platform.h"
#include "platform/ProcessState.h"
#include "platform/SceneManager.h"
#include "platform/SecureRandom.h"
#include "platform/Settings.h"

#include <climits>
#include <memory>

PlayerDataModel::Statics PlayerDataModel::statics;
const bool PlayerDataModel::resetRegistered = ProcessState::Register("PlayerDataModel", [] { Reset(); });

namespace {
// Built on the first call, so it can be reached whatever the order of static initialization. It is
// null until GetInstance fills it, and again after Reset.
std::unique_ptr<PlayerDataModel>& Instance()
{
    static std::unique_ptr<PlayerDataModel> instance;
    return instance;
}

// Gold as a whole number; a balance beyond the integer range is capped rather than undefined.
int TruncatedGold()
{
    const float gold = Currency::gold;
    // Written as a negated comparison so that NaN, which compares false with everything, also
    // lands here and reads as 0.
    if (!(gold > static_cast<float>(INT_MIN)))
        return gold != gold ? 0 : INT_MIN;
    // INT_MAX becomes 2147483648 as a float, so >= also stops that value; the next float below it,
    // 2147483520, still fits an int.
    if (gold >= static_cast<float>(INT_MAX))
        return INT_MAX;
    return static_cast<int>(gold);
}

// Receipts are decimal numbers that only grow; anything else reads as none.
long long ReceiptNumber(const std::string& text)
{
    // The limit of 18 digits keeps std::stoll within long long, so it cannot throw: "42" gives 42,
    // while "-1", "4a" or a 19-digit number gives 0.
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    return std::stoll(text);
}

// On null the callers give up after the warning, without running their callbacks.
HttpDataManager* Client(const char* what)
{
    if (!HttpDataManager::instance)
        Log::Warn("PlayerDataModel: no account server client in this scene; {} was not sent", what);
    return HttpDataManager::instance;
}
}

PlayerDataModel& PlayerDataModel::GetInstance()
{
    auto& instance = Instance();
    if (!instance) {
        instance = std::make_unique<PlayerDataModel>();
        // Without a model no account is signed in, so the save store needs the uploader only
        // from now on.
        GameGPS::SetCloudUploader(&Uploader());
    }
    return *instance;
}

namespace {
// Keeps no model pointer: both calls go through GetInstance, so the uploader still works after
// Reset has destroyed the model it was installed with.
class ModelUploader final : public CloudUploader {
public:
    bool CanUpload() const override { return PlayerDataModel::GetInstance().IsLogin(); }
    void Upload(const std::string& blob, std::function<void()> accepted) override
    {
        auto& model = PlayerDataModel::GetInstance();
        model.SetData(model.userID, model.userToken, blob, std::move(accepted));
    }
};
}

CloudUploader& PlayerDataModel::Uploader()
{
    static ModelUploader uploader;
    return uploader;
}

// Drops the model and the goods list but leaves preferences and credentials alone, so a later
// InitUserData can read the account back. Assigning to statics in place keeps the shopList
// reference bound to the same vector.
void PlayerDataModel::Reset()
{
    Instance().reset();
    statics = {};
}

bool PlayerDataModel::HasWebStore()
{
    const auto kind = Platform::platform();
    return kind == Platform::Kind::WebGLPlayer || kind == Platform::Kind::WindowsEditor
        || kind == Platform::Kind::Android;
}

std::string PlayerDataModel::CredentialName()
{
    const std::string& folder = Settings::Current().profileDir;
    return folder.empty() ? std::string(passwdKey) : std::string(passwdKey) + " " + folder;
}

// An empty secret removes the entry instead of storing a blank one. A failed store is only logged;
// passwd in memory is not touched.
void PlayerDataModel::StorePassword(const std::string& secret)
{
    auto& store = Platform::Credentials();
    if (secret.empty()) {
        store.Remove(CredentialName());
        return;
    }
    if (!store.Available() || !store.Store(CredentialName(), secret))
        Log::Warn(
            "PlayerDataModel: no protected storage answers; the password is not kept, so the next start "
            "will not sign in by itself");
}

void PlayerDataModel::InitUserData()
{
    auto& prefs = Platform::Prefs();
    // A password that an older build kept in the clear leaves the plain store whatever else
    // happens; it moves to the protected storage when there is one.
    if (auto plain = prefs.Get(passwdKey)) {
        // Kept in memory as well: if the lookup at the end yields nothing, this run still has the
        // password.
        passwd = *plain;
        StorePassword(*plain);
        prefs.Delete(passwdKey);
        Log::Info("PlayerDataModel: the stored password was moved out of the plain preferences");
    }
    if (!prefs.HasKey(userIdKey)) {
        Log::Warn("find on user local info!");
        return;
    }
    userID = prefs.GetString(userIdKey);
    userToken = prefs.GetString(userTokenKey);
    email = prefs.GetString(emailKey);
    auto& store = Platform::Credentials();
    if (auto secret = store.Available() ? store.Lookup(CredentialName()) : std::nullopt)
        passwd = *secret;
}

void PlayerDataModel::SetUserData(const std::string& newUserID, const std::string& newUserToken,
    const std::string& newEmail, const std::string& newPasswd)
{
    userID = newUserID;
    userToken = newUserToken;
    email = newEmail;
    passwd = newPasswd;
    auto& prefs = Platform::Prefs();
    prefs.Set(userIdKey, userID);
    prefs.Set(userTokenKey, userToken);
    prefs.Set(emailKey, email);
    StorePassword(passwd);
}

void PlayerDataModel::LogOutUserData()
{
    userID.clear();
    userToken.clear();
    email.clear();
    passwd.clear();
    auto& prefs = Platform::Prefs();
    prefs.Delete(userIdKey);
    prefs.Delete(userTokenKey);
    prefs.Delete(emailKey);
    prefs.Delete(passwdKey);
    Platform::Credentials().Remove(CredentialName());
    // FIXME: the preferences interface cannot list its entries, so "every entry" is the ones
    // the game writes: the profile and the copies of unreadable profiles kept beside it.
    prefs.Delete(GameGPS::ProfileKey);
    // Tries CorruptKey, then CorruptKey1, CorruptKey2 and so on up to 99, and stops at the first
    // missing name, so it relies on the copies being numbered without gaps.
    for (int n = 0; n < 100; ++n) {
        std::string name
            = n == 0 ? std::string(GameGPS::CorruptKey) : GameGPS::CorruptKey + std::to_string(n);
        if (!prefs.HasKey(name))
            break;
        prefs.Delete(name);
    }
}

void PlayerDataModel::SignOut(Callback cb)
{
    // Copied first because LogOutUserData clears both members, and the server still needs them to
    // end the session.
    const std::string id = userID;
    const std::string token = userToken;
    LogOutUserData();
    if (!HttpDataManager::instance || id.empty() || token.empty()) {
        if (cb)
            cb();
        return;
    }
    HttpDataManager::instance->SignOut(id, token, std::move(cb));
}

void PlayerDataModel::UserLogin(
    const std::string& loginEmail, const std::string& loginPasswd, Callback cb, ErrorCallback errorCb)
{
    auto* client = Client("the sign-in");
    if (!client)
        return;
    // The address and password are copied into the callback, as the caller's strings may be gone
    // when the answer arrives. These copies are what gets stored; the answer's own e-mail is not
    // used.
    client->UserLogin(
        loginEmail, loginPasswd,
        [loginEmail, loginPasswd, cb = std::move(cb)](const login_Json& answer) {
            auto& model = GetInstance();
            model.SetUserData(std::to_string(answer.userid), answer.token, loginEmail, loginPasswd);
            GameGPS::CloudSaveRead(answer.config);
            if (cb)
                cb();
        },
        std::move(errorCb));
}

void PlayerDataModel::UserRegister(
    const std::string& newEmail, const std::string& newPasswd, Callback cb, ErrorCallback errorCb)
{
    auto* client = Client("the registration");
    if (!client)
        return;
    client->UserRegister(
        newEmail, newPasswd,
        [newEmail, newPasswd, cb = std::move(cb)](const register_Json& answer) {
            GetInstance().SetUserData(std::to_string(answer.userid), answer.token, newEmail, newPasswd);
            GameGPS::NewAccount();
            if (cb)
                cb();
        },
        std::move(errorCb));
}

bool PlayerDataModel::IsDeviceAddress(const std::string& address)
{
    const std::string tail = std::string("@") + DeviceDomain;
    // The strict size test asks for at least one character before the '@', so the bare tail does
    // not count.
    return address.size() > tail.size()
        && address.compare(address.size() - tail.size(), tail.size(), tail) == 0;
}

void PlayerDataModel::RegisterDevice(Callback cb, ErrorCallback errorCb)
{
    // Tested before anything is drawn or sent, because the random password is not shown to the
    // player and could not be typed in again.
    auto& store = Platform::Credentials();
    if (!store.Available()) {
        Log::Warn("PlayerDataModel: no protected storage answers; no device account is made");
        if (errorCb)
            errorCb(NoSafeStorage);
        return;
    }
    // 128 random bits name the account, 256 guard it.
    const auto name = SecureRandom::Hex(16);
    const auto secret = SecureRandom::Hex(32);
    if (!name || !secret) {
        if (errorCb)
            errorCb(NoRandomness);
        return;
    }
    Log::Info("PlayerDataModel: registering a device account");
    UserRegister("device-" + *name + "@" + DeviceDomain, *secret, std::move(cb), std::move(errorCb));
}

void PlayerDataModel::ChangeAccount(
    const std::string& newEmail, const std::string& newPasswd, Callback cb, ErrorCallback errorCb)
{
    // A signed-in account can still lack its password here, when the credential storage had no
    // entry for it at start.
    if (!IsLogin() || passwd.empty()) {
        if (errorCb)
            errorCb(NoPasswordKnown);
        return;
    }
    auto* client = Client("the account change");
    if (!client)
        return;
    client->ChangeAccount(
        userID, userToken, passwd, newEmail, newPasswd,
        [newPasswd, cb = std::move(cb)](const register_Json& answer) {
            // The old token has to be replaced along with the password. The address is the one the
            // server answers with, while the password is the one that was sent. The profile in the
            // save store is left as it is.
            GetInstance().SetUserData(std::to_string(answer.userid), answer.token, answer.email, newPasswd);
            if (cb)
                cb();
        },
        std::move(errorCb));
}

void PlayerDataModel::ResumeAutoLogin()
{
    if (autoLoginPending)
        AutoLogin();
}

void PlayerDataModel::AutoLogin()
{
    if (!HttpDataManager::instance) {
        // The stored account is read when the first client is created; the sign-in waits for it.
        autoLoginPending = true;
        return;
    }
    // Cleared before the checks below, so a resume leads to one attempt even when that attempt
    // fails.
    autoLoginPending = false;
    if (email.empty() || passwd.empty()) {
        Log::Warn("---> auto login failed! email or passwd is null!");
        return;
    }
    UserLogin(
        email, passwd,
        [] {
            Log::Warn("---> auto login success!");
            // Credits are collected before the Hub is loaded. The callback also runs, with zeros,
            // when nothing is pending, so the scene change does not depend on there being credits.
            GetInstance().GetShopInfo([](int, int) {
                GameState::isFirstEnter = true;
                SceneManager::LoadScene("Hub");
            });
        },
        [](const std::string& msg) { UIScript::Alert(msg); });
}

void PlayerDataModel::SaveData(Callback cb)
{
    GameGPS::CloudSaveWrite([cb = std::move(cb)] {
        Log::Info("---> Cloud Save Success ");
        if (cb)
            cb();
    });
}

void PlayerDataModel::SetData(
    const std::string& userid, const std::string& token, const std::string& json, Callback cb)
{
    if (userid.empty() || token.empty()) {
        if (cb)
            cb();
        return;
    }
    if (auto* client = Client("the cloud copy"))
        client->SetData(userid, token, json, std::move(cb));
}

void PlayerDataModel::GetShopInfo(CoinCallback cb)
{
    if (!IsLogin())
        return;
    auto* client = Client("the credit request");
    if (!client)
        return;
    const std::string taken = GameGPS::GetString(creditReceiptKey, "");
    client->GetCredits(userID, userToken, taken, [cb = std::move(cb)](const getcoin_Json& answer) {
        int coin = answer.coin;
        int gem = answer.gem;
        // An answer whose receipt is not newer than the one in the store was taken already
        // (its confirmation is what got lost): it adds nothing again.
        const long long receipt = ReceiptNumber(answer.receipt);
        // The store is read again here, since another answer may have been taken after this
        // request went out. With 41 stored, receipt 41 adds nothing and 42 is taken. A receipt
        // that is present but malformed reads as 0 and adds nothing either, while an answer
        // without one is taken as it stands.
        if (!answer.receipt.empty() && receipt <= ReceiptNumber(GameGPS::GetString(creditReceiptKey, ""))) {
            Log::Info("PlayerDataModel: the credits of receipt {} are already in the store", receipt);
            coin = 0;
            gem = 0;
        }
        // Nothing to add means no save, no upload and no new receipt, and the callback gets zeros
        // instead of the balances.
        if (coin <= 0 && gem <= 0) {
            if (cb)
                cb(0, 0);
            return;
        }
        if (coin > 0)
            GameGPS::SetFloat("gold", GameGPS::GetFloat("gold", 0) + static_cast<float>(coin));
        if (gem > 0) {
            // Kept within the integer balance rather than wrapping round to a debt.
            const long long total = static_cast<long long>(GameGPS::GetInt("gems", 0)) + gem;
            // For example, 2147483000 gems plus 1000 make 2147484000 in the wider type and are
            // stored as 2147483647.
            GameGPS::SetInt("gems", static_cast<int>(std::min<long long>(total, INT_MAX)));
        }
        // Set before Save so that the receipt and the balances go out in one write; saved apart,
        // an interruption between them could make the same credits count twice or not at all. A
        // receipt of 0 leaves the old one standing.
        if (receipt > 0)
            GameGPS::SetString(creditReceiptKey, std::to_string(receipt));
        GameGPS::Save();
        GetInstance().SaveData([] { Log::Info("-----> Cloud Save Success "); });
        if (cb)
            cb(TruncatedGold(), Currency::gems);
    });
}

void PlayerDataModel::GetShopList(Callback cb)
{
    if (!IsLogin()) {
        if (cb)
            cb();
        return;
    }
    auto* client = Client("the goods list request");
    if (!client)
        return;
    client->GetShopList(
        userID, userToken, [cb = std::move(cb)](const std::optional<std::vector<shopdetail>>& data) {
            // An answer without a list keeps the goods of the previous one; the callback runs
            // either way.
            if (data)
                shopList = *data;
            if (cb)
                cb();
        });
}

void PlayerDataModel::GetInit()
{
    if (HasWebStore())
        GetShopList({});
}
