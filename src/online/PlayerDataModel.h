#pragma once

#include "online/ServerAnswer.h"

#include <functional>
#include <string>
#include <vector>

// The game's view of the player account: who is signed in, signing in, registering, the
// automatic sign-in at start, signing out, the upload of the cloud copy and taking the server's
// pending credits into the save store. The user id, token and e-mail are preferences entries;
// the password lives only in the protected credential storage, never in the clear.
class CloudUploader;

class PlayerDataModel {
public:
    using Callback = std::function<void()>;
    using ErrorCallback = std::function<void(const std::string&)>;
    using CoinCallback = std::function<void(int gold, int gems)>;

    static constexpr const char* userIdKey = "userID";
    static constexpr const char* userTokenKey = "userToken";
    static constexpr const char* emailKey = "email";
    static constexpr const char* passwdKey = "passwd";
    // Save-store key: the receipt of the last credits taken into the store, saved in the same
    // write as the balances they raised and sent with the next credit request to confirm them.
    static constexpr const char* creditReceiptKey = "creditReceipt";

    // The single model, created on first use.
    static PlayerDataModel& GetInstance();

    std::string userID;
    std::string userToken;
    std::string email;
    std::string passwd;

private:
    struct Statics {
        std::vector<shopdetail> shopList {};
    };
    static Statics statics;
    static const bool resetRegistered;

public:
    // The web-store goods of the last list the server sent.
    static inline std::vector<shopdetail>& shopList = statics.shopList;

    // Reads the stored account; without a stored user id only a warning is logged. A password
    // still found in the plain preferences is moved into the protected storage.
    void InitUserData();
    void Init() { InitUserData(); }
    void SetUserData(const std::string& newUserID, const std::string& newUserToken,
        const std::string& newEmail, const std::string& newPasswd);
    // Forgets the account and empties the device's preferences, the local profile included.
    void LogOutUserData();
    // Ends the session on the server too, then forgets the account as LogOutUserData does. The
    // local sign-out happens at once; `cb` runs once the server answered or could not be
    // reached (at once without a client).
    void SignOut(Callback cb);

    bool IsLogin() const { return !userID.empty() && !userToken.empty(); }

    // Device accounts are what "Play now" makes without asking the player anything: a random
    // address under a domain that cannot receive mail (.invalid is reserved for that), so it is
    // nobody's real address and no other device's can be guessed, and a random password that
    // lives only in the protected credential storage. The player can give the account an
    // address and password of their own later (ChangeAccount).
    static constexpr const char* DeviceDomain = "device.runedeep.invalid";
    static bool IsDeviceAddress(const std::string& address);
    bool IsDeviceAccount() const { return IsLogin() && IsDeviceAddress(email); }
    // What the player is told when a device account cannot be made here.
    static constexpr const char* NoSafeStorage
        = "This device cannot keep a password safely. Please sign up with an e-mail address.";
    static constexpr const char* NoRandomness
        = "No device account could be made. Please sign up with an e-mail address.";
    static constexpr const char* NoPasswordKnown
        = "The account's password is not known on this device. Please sign in again.";
    // Registers and signs in a device account. Refused, through errorCb and before anything
    // is sent, when the protected storage does not answer: the password would be lost with
    // the process, and the account with it.
    void RegisterDevice(Callback cb, ErrorCallback errorCb);
    // Gives the signed-in account the player's own address and password: the server checks
    // the token and the current password (kept in the protected storage) and hands back a new
    // token; every other session of the account ends.
    void ChangeAccount(
        const std::string& newEmail, const std::string& newPasswd, Callback cb, ErrorCallback errorCb);

    void UserLogin(
        const std::string& loginEmail, const std::string& loginPasswd, Callback cb, ErrorCallback errorCb);
    void UserRegister(
        const std::string& newEmail, const std::string& newPasswd, Callback cb, ErrorCallback errorCb);
    // Signs in with the stored e-mail and password; once per process, from the first game
    // manager. When no account server client exists yet, it runs as soon as the first is created.
    void AutoLogin();
    // Runs an automatic sign-in that was asked for before any client existed.
    void ResumeAutoLogin();

    // Uploads the cloud copy of the profile; `cb` runs once the server has accepted it, or at
    // once without a signed-in account.
    void SaveData(Callback cb);
    // Called by the save store with the enciphered copy.
    void SetData(const std::string& userid, const std::string& token, const std::string& json, Callback cb);
    // The save store's uploader, installed with the first model: the signed-in account's copy
    // goes through SetData of the model of the moment (a restart makes the model anew).
    static CloudUploader& Uploader();
    // Collects pending credits straight into the save store; `cb` gets the in-memory balances.
    // Credits stay on the server until a later request confirms them by their receipt, and an
    // answer whose receipt the store already holds is not taken twice.
    void GetShopInfo(CoinCallback cb);
    void GetShopList(Callback cb);
    // The goods list at start, on the platforms that have the web store.
    void GetInit();

    // The web player, Android and the desktop editor have the web store.
    static bool HasWebStore();
    // The name of the password in the protected storage: one per profile folder, so that two
    // profiles of one desktop user do not share it.
    static std::string CredentialName();

    static void Reset();

private:
    void StorePassword(const std::string& secret);
    bool autoLoginPending { false };
};
