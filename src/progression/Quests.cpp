/*
 * Compares seven progress numbers with rising targets and pays a reward for each claim. All quest
 * state is static, so events can be counted and checked while no panel exists. Awake reads claim
 * counts and targets from the store, and the event counters are read once until the process state
 * is reset. The two record quests have no counter, so SetReward must copy their values from
 * GameState before a comparison. Claim pays, moves the target, saves and redraws through
 * OpenPanel.
 */
#include "progression/Quests.h"

#include "core/Currency.h"
#include "core/FloatText.h"
#include "core/GameGPS.h"
#include "core/GameState.h"
#include "core/SoundManager.h"
#include "core/UIScript.h"
#include "items/ProgressionData.h"
#include "online/PlayerDataModel.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/ProcessState.h"
#include "platform/UI.h"

#include <string>

namespace {
enum class RewardKind { Gems, Gold, RuneUpgrades, Essence, RareRune };

// The quest texts and reward kinds; the numbers are game data (ProgressionData).
struct QuestText {
    const char* prefix;
    const char* suffix;
    RewardKind kind;
};

// The position is the quest index. It must match CounterKeys, the quests in ProgressionData and
// the index constants in the header, or texts, counters and rewards would belong to different
// quests.
constexpr std::array<QuestText, Quests::Count> Texts { {
    { "Complete ", " Levels", RewardKind::Gems },
    { "Kill ", " Enemies", RewardKind::Gold },
    { "Reach Arena Level ", "", RewardKind::RuneUpgrades },
    { "Craft ", " Items", RewardKind::Essence },
    { "Upgrade ", " Items", RewardKind::Gold },
    { "Disassemble ", " Items", RewardKind::RareRune },
    { "View ", " Ads", RewardKind::Gems },
} };

const ProgressionData::Quest& Numbers(size_t i)
{
    return ProgressionData::Main().quests[i];
}

// Quests 0 and 2 have no counter to store; SetReward fills their progress instead.
constexpr std::array<const char*, Quests::Count> CounterKeys { "", "DeathCountMobs", "", "CraftItemsCount",
    "UpgradeItemsCount", "DessItemsCount", "AdsViewCount" };
}

std::array<float, Quests::Count> Quests::FirstTargets()
{
    std::array<float, Quests::Count> t {};
    for (size_t i = 0; i < t.size(); ++i)
        t[i] = Numbers(i).firstTarget;
    return t;
}

std::array<float, Quests::Count> Quests::Rewards()
{
    std::array<float, Quests::Count> r {};
    for (size_t i = 0; i < r.size(); ++i)
        r[i] = Numbers(i).reward;
    return r;
}

namespace {
// Targets and rewards read in the default number form (1280, not 1.28K).
std::string Number(float v)
{
    return FloatText::Format(v);
}

bool ValidQuest(int i)
{
    return i >= 0 && i < Quests::Count;
}
}

// The default values of targets and rewards come from ProgressionData, so it is read while this
// object is initialised and again on each reset.
Quests::Statics Quests::statics;
const bool Quests::resetRegistered = ProcessState::Register("Quests", [] { statics = {}; });

float Quests::FirstTarget(int i)
{
    return ValidQuest(i) ? Numbers(static_cast<size_t>(i)).firstTarget : 0;
}

std::string Quests::CounterKey(int k)
{
    return ValidQuest(k) ? CounterKeys[static_cast<size_t>(k)] : "";
}

void Quests::LoadCounters()
{
    if (!isFirstEnter)
        return;
    // The value in memory serves as the default, so a key absent from the store leaves the counter
    // as it is.
    for (int k = 0; k < Count; ++k)
        if (std::string key = CounterKey(k); !key.empty())
            curProgress[static_cast<size_t>(k)] = GameGPS::GetInt(key, curProgress[static_cast<size_t>(k)]);
    isFirstEnter = false;
}

void Quests::Awake()
{
    instance = this;
    reward = Rewards();
    if (Panel)
        Panel->SetActive(false);
    for (int i = 0; i < Count; ++i) {
        auto idx = static_cast<size_t>(i);
        lvlQuest[idx] = GameGPS::GetInt("lvlQuest" + std::to_string(i), lvlQuest[idx]);
        // Without a stored target the quest falls back to its first target, not to the one in
        // memory.
        statQuest[idx] = GameGPS::GetFloat("statQuest" + std::to_string(i), FirstTarget(i));
    }
    // Both kinds of progress must be in place before the sliders are filled and the claimable
    // check runs.
    LoadCounters();
    SetReward();
    for (int i = 0; i < Count; ++i)
        if (Slider* s = slider[static_cast<size_t>(i)]) {
            s->maxValue = statQuest[static_cast<size_t>(i)];
            s->SetValueWithoutNotify(static_cast<float>(curProgress[static_cast<size_t>(i)]));
        }
    if (AnyClaimable())
        UIScript::isNotifQuest = true;
}

void Quests::OnDestroy()
{
    if (instance == this)
        instance = nullptr;
}

bool Quests::Claimable(int i)
{
    if (!ValidQuest(i))
        return false;
    auto idx = static_cast<size_t>(i);
    // Reaching the target exactly is enough: progress 10 meets a target of 10.
    return statQuest[idx] <= static_cast<float>(curProgress[idx]);
}

bool Quests::AnyClaimable()
{
    for (int i = 0; i < Count; ++i)
        if (Claimable(i))
            return true;
    return false;
}

void Quests::SetReward()
{
    // The highest unlocked level is not yet completed, so lvlMax 6 counts as 5 completed levels.
    curProgress[0] = GameState::lvlMax - 1;
    curProgress[2] = GameState::recordLvlArena;
}

void Quests::SetDescr()
{
    for (size_t i = 0; i < Texts.size(); ++i)
        descrQuest[i] = Texts[i].prefix + Number(statQuest[i]) + Texts[i].suffix;
}

void Quests::RefreshNotif()
{
    SetReward();
    // This can only raise the notice. ClosePanel is where it is lowered again once nothing is left
    // to claim.
    if (AnyClaimable())
        UIScript::isNotifQuest = true;
}

void Quests::CountEvent(int k)
{
    std::string key = CounterKey(k);
    if (key.empty()) {
        Log::Warn("Quests: {} is not a quest counter", k);
        return;
    }
    LoadCounters();
    auto idx = static_cast<size_t>(k);
    curProgress[idx] += 1;
    GameGPS::SetInt(key, curProgress[idx]);
    // A kill that completes its quest therefore raises the notice later, at the next other counted
    // event, RefreshNotif call, Awake or ClosePanel.
    if (k != Kills)
        RefreshNotif();
}

void Quests::ShowQuest(int i)
{
    // The index is used unchecked for the widget arrays, so callers must pass 0 to 6, as the loop
    // in OpenPanel does.
    auto idx = static_cast<size_t>(i);
    bool claimable = Claimable(i);
    if (btn[idx])
        btn[idx]->interactable = claimable;
    if (textInfo[idx])
        textInfo[idx]->text = descrQuest[idx];
    if (textReward[idx])
        textReward[idx]->text = Number(reward[idx]);
    if (Slider* s = slider[idx]) {
        s->maxValue = statQuest[idx];
        s->SetValueWithoutNotify(static_cast<float>(curProgress[idx]));
    }
    if (textProgress[idx])
        textProgress[idx]->text = std::to_string(curProgress[idx]) + "/" + Number(statQuest[idx]);
    if (Notif[idx])
        Notif[idx]->SetActive(claimable);
}

void Quests::OpenPanel()
{
    SetReward();
    // The texts contain the current targets, so they are rebuilt before ShowQuest copies them to
    // the widgets.
    SetDescr();
    for (int i = 0; i < Count; ++i)
        ShowQuest(i);
    if (Panel)
        Panel->SetActive(true);
    SoundManager::_PlaySound(SoundId::MenuOpen);
}

void Quests::Claim(int m)
{
    if (!ValidQuest(m)) {
        Log::Warn("Quests: no quest {} to claim", m);
        return;
    }
    // The claim button is usable only while the quest is claimable; a call that comes another
    // way must not pay the reward again.
    SetReward();
    // The record quests were refreshed just above, so this test sees the latest level and arena
    // record.
    if (!Claimable(m)) {
        Log::Warn("Quests: quest {} is not claimable ({} of {})", m, curProgress[static_cast<size_t>(m)],
            statQuest[static_cast<size_t>(m)]);
        return;
    }
    auto idx = static_cast<size_t>(m);
    const ProgressionData::Quest& rule = Numbers(idx);
    // The text table picks the currency and the reward array the amount. Gold is paid as a float;
    // the other kinds drop any fraction in the cast to int.
    switch (Texts[idx].kind) {
    case RewardKind::Gems:
        Currency::PlusGems(static_cast<int>(reward[idx]));
        break;
    case RewardKind::Gold:
        Currency::PlusGold(reward[idx]);
        break;
    case RewardKind::RuneUpgrades:
        Currency::PlusRuneUpgrade(static_cast<int>(reward[idx]));
        break;
    case RewardKind::Essence:
        Currency::PlusEssence(static_cast<int>(reward[idx]));
        break;
    case RewardKind::RareRune:
        Currency::PlusRune(0, static_cast<int>(reward[idx]), true);
        break;
    }
    // A factor other than 0 multiplies the target; otherwise the step is added. A target of 10
    // becomes 20 with factor 2, or 15 with factor 0 and step 5. Progress is not reduced, so a
    // quest far past its target can be claimed several times in a row.
    statQuest[idx] = rule.factor != 0 ? statQuest[idx] * rule.factor : statQuest[idx] + rule.step;
    SoundManager::_PlaySound(SoundId::Coin);
    lvlQuest[idx] += 1;
    GameGPS::SetInt("lvlQuest" + std::to_string(m), lvlQuest[idx]);
    GameGPS::SetFloat("statQuest" + std::to_string(m), statQuest[idx]);
    GameGPS::Save();
    // Redraws every quest with the new target, which also shows the panel and plays the opening
    // sound.
    OpenPanel();
}

void Quests::ClosePanel()
{
    SetReward();
    // Assigned rather than only raised, so the notice goes out when the last reward has been
    // claimed and stays while another is waiting.
    UIScript::isNotifQuest = AnyClaimable();
    if (Panel)
        Panel->SetActive(false);
    PlayerDataModel::GetInstance().SaveData({});
}
