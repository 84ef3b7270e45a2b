/*
 * Runs the countdowns of the four video offers and decides how much each one pays. Start draws the
 * waits, Update counts down those that belong to the current scene, and an amount is normally
 * drawn when Hold is called for its offer. Holding freezes that amount until the offer is
 * released, so the number shown to the player is the number AdsManager grants.
 */
#include "ads/AdsOnScene.h"

#include "ads/AdsManager.h"
#include "core/GameState.h"
#include "core/Scenes.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/ProcessState.h"
#include "platform/Random.h"
#include "platform/SceneManager.h"
#include "platform/Time.h"

AdsOnScene::Statics AdsOnScene::statics;
const bool AdsOnScene::resetRegistered = ProcessState::Register("AdsOnScene", [] { statics = {}; });

namespace {
float DrawSeconds(int lo, int hi)
{
    return static_cast<float>(Random::Range(lo, hi));
}

// A button may be null, so a scene need not have all of them.
void Hide(GameObject* button)
{
    if (button)
        button->SetActive(false);
}
}

void AdsOnScene::Start()
{
    _internal = this;
    AM = GetComponent<AdsManager>();
    GetTimer(isFirstEnter ? FirstStart : LaterStart);
}

void AdsOnScene::OnDestroy()
{
    if (_internal == this)
        _internal = nullptr;
}

// Draws a wait and an amount for a single offer, but only waits for the two start modes. The first
// entry mostly waits longer: gold draws from 10 to 49 seconds, later entries from 5 to 14. Any
// call ends the first-entry state.
void AdsOnScene::GetTimer(int id)
{
    switch (id) {
    case Runes:
        timerRunes = DrawSeconds(15, 59);
        rewardRunes = Random::Range(30, 35);
        break;
    case Gems:
        timerGems = DrawSeconds(25, 54);
        rewardGems = Random::Range(5, 7);
        break;
    case Gold:
        timerGold = DrawSeconds(10, 49);
        rewardGold = static_cast<float>(Random::Range(50, 59));
        break;
    case Potion:
        timerPotion = DrawSeconds(22, 44);
        rewardPotion = Random::Range(1, 3);
        break;
    case FirstStart:
        timerGold = DrawSeconds(10, 49);
        timerGems = DrawSeconds(25, 54);
        timerRunes = DrawSeconds(15, 59);
        timerPotion = DrawSeconds(22, 39);
        break;
    case LaterStart:
        timerGold = DrawSeconds(5, 14);
        timerGems = DrawSeconds(15, 24);
        timerRunes = DrawSeconds(10, 19);
        timerPotion = DrawSeconds(22, 44);
        break;
    default:
        Log::Warn("AdsOnScene: no offer timer {}", id);
        break;
    }
    isFirstEnter = false;
}

void AdsOnScene::_GetTimer(int id)
{
    if (_internal)
        _internal->GetTimer(id);
}

// Zero means not drawn yet. An amount already drawn is kept, so asking again cannot change it.
void AdsOnScene::GetReward(int id)
{
    switch (id) {
    case Runes:
        if (rewardRunes == 0)
            rewardRunes = Random::Range(30, 35);
        break;
    case Gems:
        if (rewardGems == 0)
            rewardGems = Random::Range(5, 7);
        break;
    case Gold:
        if (rewardGold == 0)
            rewardGold = static_cast<float>(Random::Range(50, 59));
        break;
    case Potion:
        if (rewardPotion == 0)
            rewardPotion = Random::Range(1, 3);
        break;
    default:
        Log::Warn("AdsOnScene: no offer {}", id);
        break;
    }
}

// Returns the amount to show, or 0 if there is no live component or the offer is unknown. One
// offer is held at a time, and a new one replaces the last. With rewardGems at 0, a draw of 6 is
// returned here, survives each Update and is what the grant pays.
int AdsOnScene::Hold(int offer)
{
    if (!_internal)
        return 0;
    _internal->GetReward(offer);
    heldOffer = offer;
    switch (offer) {
    case Runes:
        return rewardRunes;
    case Gems:
        return rewardGems;
    case Gold:
        return static_cast<int>(rewardGold);
    case Potion:
        return rewardPotion;
    default:
        heldOffer = -1;
        return 0;
    }
}

void AdsOnScene::Update()
{
    // Timers of offers that do not belong to the current scene stand still.
    const bool battle = SceneManager::ActiveSceneName() == Scenes::SampleScene;
    if (!battle) {
        RunDown(timerRunes, rewardRunes, ButtonRunes, Runes);
        RunDown(timerGold, rewardGold, ButtonGold, Gold);
    }
    // The arena carries the hero's health from stage to stage; no potion is offered there.
    if (battle && GameState::arena)
        Hide(ButtonPotion);
    else if (battle)
        RunDown(timerPotion, rewardPotion, ButtonPotion, Potion);
    if (!battle)
        RunDown(timerGems, rewardGems, ButtonGems, Gems);
}

template <typename Amount>
void AdsOnScene::RunDown(float& timer, Amount& amount, GameObject* button, int offer)
{
    // Time runs on for a held offer too; only its amount and redraw wait. If the timer fell below
    // Expired meanwhile, the first update after the release draws a new one.
    timer -= Time::deltaTime();
    Hide(button);
    if (offer == heldOffer)
        return;
    // While an offer runs its amount is held at 0; it is drawn again only once the offer has
    // been over for a while.
    if (timer > 0)
        amount = 0;
    else if (timer < Expired)
        GetTimer(offer);
}
