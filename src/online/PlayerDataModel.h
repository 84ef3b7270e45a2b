#pragma once

#include <functional>
#include <string>

// The game's view of the player account: who is signed in, and the upload of the cloud copy.
class PlayerDataModel {
public:
    // The single model, created on first use.
    static PlayerDataModel& GetInstance();

    std::string userID;
    std::string userToken;
    std::string email;
    std::string passwd;

    bool IsLogin() const { return !userID.empty() && !userToken.empty(); }

    // Uploads the cloud copy of the profile; `cb` runs once the server has accepted it, or at
    // once without a signed-in account.
    void SaveData(std::function<void()> cb);
    // Called by the save store with the enciphered copy.
    void SetData(const std::string& userid, const std::string& token, const std::string& json,
        std::function<void()> cb);

    // Signs in with the stored e-mail and password; once per process, from the first game manager.
    void AutoLogin();

    static void Reset();
};
