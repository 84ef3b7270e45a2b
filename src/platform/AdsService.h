#pragma once

#include <string>

// The rewarded-video service. Every listener call arrives on the main thread.
class AdsListener {
public:
    enum class ShowResult { Completed, Skipped, Failed };
    virtual ~AdsListener() = default;
    virtual void OnInitializationComplete() { }
    virtual void OnInitializationFailed(const std::string& /*error*/) { }
    virtual void OnAdLoaded(const std::string& /*placementId*/) { }
    virtual void OnAdFailedToLoad(const std::string& /*placementId*/, const std::string& /*error*/) { }
    virtual void OnShowStart(const std::string& /*placementId*/) { }
    virtual void OnShowComplete(const std::string& /*placementId*/, ShowResult /*result*/) { }
    virtual void OnShowFailure(const std::string& /*placementId*/, const std::string& /*error*/) { }
};

class AdsService {
public:
    virtual ~AdsService() = default;
    virtual void Initialize(const std::string& gameId, bool testMode, AdsListener* listener) = 0;
    virtual bool IsInitialized() const = 0;
    virtual void Load(const std::string& placementId, AdsListener* listener) = 0;
    virtual void Show(const std::string& placementId, AdsListener* listener) = 0;
};
