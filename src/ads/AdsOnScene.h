#pragma once

#include "platform/Component.h"

class AdsManager;
class GameObject;

// The four timed ad offers (rune upgrades, gold, gems, health potions): each has a timer and an
// amount, and a button that would present it. The timers run down each frame; once one has
// been over for a while a fresh timer and amount are drawn.
class AdsOnScene : public Component {
public:
    // Offer ids of GetTimer and GetReward.
    enum Offer { Runes = 0, Gems = 1, Gold = 2, Potion = 3 };
    // GetTimer ids that draw all four timers at a scene start.
    static constexpr int FirstStart = 4;
    static constexpr int LaterStart = 5;
    // A timer this far below zero draws a new offer; a granted reward sets its timer here.
    static constexpr float Expired = -25;

private:
    struct Statics {
        AdsOnScene* _internal { nullptr };
        float rewardGold { 0 };
        int rewardGems { 0 };
        int rewardRunes { 0 };
        int rewardPotion { 0 };
        bool isFirstEnter { true };
        int heldOffer { -1 };
    };
    static Statics statics;
    static const bool resetRegistered;

public:
    static inline AdsOnScene*& _internal = statics._internal;
    static inline float& rewardGold = statics.rewardGold;
    static inline int& rewardGems = statics.rewardGems;
    static inline int& rewardRunes = statics.rewardRunes;
    static inline int& rewardPotion = statics.rewardPotion;
    // No offer timers have been drawn yet in this process.
    static inline bool& isFirstEnter = statics.isFirstEnter;
    // The offer a confirmation panel shows, -1 for none: its amount stays as drawn (and its
    // timer draws nothing new) until the video it offers is over, so that what the panel
    // said is what the video grants.
    static inline int& heldOffer = statics.heldOffer;

    // Offer buttons, set in the scene; any may be absent.
    GameObject* ButtonRunes { nullptr };
    GameObject* ButtonGold { nullptr };
    GameObject* ButtonGems { nullptr };
    GameObject* ButtonPotion { nullptr };

    float timerRunes { 0 };
    float timerGems { 0 };
    float timerGold { 0 };
    float timerPotion { 0 };

    AdsManager* AM { nullptr };

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // Draws timers (and for ids 0 to 3 the amount) of an offer, or all four timers at a scene
    // start (4 the first in the process, 5 later ones).
    void GetTimer(int id);
    static void _GetTimer(int id);
    // Draws the amount of an offer that has none.
    void GetReward(int id);
    // Draws the amount of an offer if it has none and holds it there; returns the amount (0
    // without an offers object in the scene).
    static int Hold(int offer);
    static void Release() { heldOffer = -1; }
    // The offers are never presented: their buttons stay hidden and pressing one does nothing.
    void ButtonClick(int id) { (void)id; }

private:
    // One offer's frame.
    template <typename Amount> void RunDown(float& timer, Amount& amount, GameObject* button, int offer);
};
