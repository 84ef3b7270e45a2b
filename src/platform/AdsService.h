#pragma once

#include <memory>
#include <string>
#include <vector>

// The rewarded-video service. Every listener call arrives on the main thread.
class AdsListener {
public:
    enum class ShowResult { Completed, Skipped, Unknown };
    virtual ~AdsListener() = default;
    virtual void OnInitializationComplete() { }
    virtual void OnInitializationFailed(const std::string& /*error*/, const std::string& /*message*/) { }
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
    // A listener that goes away: nothing is called on it any more.
    virtual void Forget(AdsListener* listener) = 0;
};

// The ads service for tests: loads at once, and each Show waits until the test completes,
// skips or fails it.
class MemoryAdsService final : public AdsService {
public:
    void Initialize(const std::string& gameId, bool testMode, AdsListener* listener) override;
    bool IsInitialized() const override { return initialized; }
    void Load(const std::string& placementId, AdsListener* listener) override;
    void Show(const std::string& placementId, AdsListener* listener) override;
    void Forget(AdsListener* listener) override;

    // Ends the showing in progress as the viewer would.
    void Complete();
    void Skip();
    void Fail(const std::string& error = "failed");
    bool Showing() const { return showing != nullptr; }

    bool initialized { false };
    bool failLoads { false };
    std::string gameId;
    bool testMode { false };
    std::vector<std::string> loads;
    std::vector<std::string> shows;

private:
    AdsListener* showing { nullptr };
    std::string showingPlacement;
};

// The desktop build's service: a full-screen panel that says it is a test advertisement,
// counts its length down and offers to skip. Finishing reports the video as watched to the
// end; skipping reports it as skipped.
class SimulatedAdsService final : public AdsService {
public:
    explicit SimulatedAdsService(float videoSeconds = 5.f);
    ~SimulatedAdsService() override;
    void Initialize(const std::string& gameId, bool testMode, AdsListener* listener) override;
    bool IsInitialized() const override { return initialized; }
    void Load(const std::string& placementId, AdsListener* listener) override;
    void Show(const std::string& placementId, AdsListener* listener) override;
    void Forget(AdsListener* listener) override;

    // The panel of the showing in progress (null when none), for tests and the autoplay bot.
    class GameObject* Panel() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
    bool initialized { false };
};
