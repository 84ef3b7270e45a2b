#pragma once

#include "platform/AdsService.h"
#include "platform/Component.h"

#include <string>

class AdsOnScene;
class GameManager;

// Our side of the rewarded-video service: initialises it, keeps the rewarded placement loaded,
// shows it on request and, when a showing has been watched to the end, grants the reward of the
// selected kind, counts the view for the quests and loads the next video. Lives on the object
// named "Manager" of the hub and the battle, next to its AdsOnScene.
class AdsManager : public Component, public AdsListener {
public:
    // Reward kinds of idRew.
    enum Reward { RuneUpgrades = 0, Gems = 1, Gold = 2, Potions = 3, Respawn = 4, FreeChest = 5 };

private:
    struct Statics {
        AdsManager* instance { nullptr };
        int idRew { 0 };
    };
    static Statics statics;
    static const bool resetRegistered;

public:
    static inline AdsManager*& instance = statics.instance;
    // The reward kind the next completed video grants.
    static inline int& idRew = statics.idRew;

    // The service's game identifier and test flag; the settings give the defaults.
    std::string gameId;
    bool testMode { true };
    std::string RewardID { "Rewarded_Android" };
    GameManager* GM { nullptr };
    AdsOnScene* _AdsOnScene { nullptr };

    AdsManager();

    void Awake() override;
    void OnDestroy() override;

    void LoadAd();
    void ShowRewardedVideo();

    void OnInitializationComplete() override;
    void OnInitializationFailed(const std::string& error, const std::string& message) override;
    void OnShowComplete(const std::string& placementId, ShowResult result) override;

private:
    void Grant(int kind);
};
