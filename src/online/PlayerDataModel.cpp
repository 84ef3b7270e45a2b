#include "online/PlayerDataModel.h"

#include "core/GameGPS.h"

#include "Log.h"
#include "ProcessState.h"

#include <memory>

namespace {
std::unique_ptr<PlayerDataModel>& Instance()
{
    static std::unique_ptr<PlayerDataModel> instance;
    return instance;
}

const bool registered = ProcessState::Register("PlayerDataModel", [] { PlayerDataModel::Reset(); });
}

PlayerDataModel& PlayerDataModel::GetInstance()
{
    auto& instance = Instance();
    if (!instance)
        instance = std::make_unique<PlayerDataModel>();
    return *instance;
}

void PlayerDataModel::Reset() { Instance().reset(); }

void PlayerDataModel::SaveData(std::function<void()> cb)
{
    GameGPS::CloudSaveWrite([cb = std::move(cb)] {
        Log::Info("---> Cloud Save Success ");
        if (cb)
            cb();
    });
}

void PlayerDataModel::SetData(const std::string& userid, const std::string& token, const std::string& json,
    std::function<void()> cb)
{
    if (userid.empty() || token.empty()) {
        if (cb)
            cb();
        return;
    }
    // FIXME: the account server client is not built yet. Until it is, an upload cannot reach
    // the server, so its completion never runs, as for any upload that fails.
    Log::Warn("PlayerDataModel: no account server client; the cloud copy ({} characters) was not sent",
        json.size());
}

void PlayerDataModel::AutoLogin()
{
    if (email.empty() || passwd.empty()) {
        Log::Warn("---> auto login failed! email or passwd is null!");
        return;
    }
    // FIXME: the account server client is not built yet; the game goes on offline.
    Log::Warn("PlayerDataModel: no account server client; automatic sign-in of {} skipped", email);
}
