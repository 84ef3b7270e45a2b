#pragma once

#include "platform/Component.h"

#include <array>
#include <string>

class Button;
class GameObject;
class Slider;
class Text;

// The hub's seven repeatable quests. Each compares a progress number with a target; a quest
// whose progress has reached its target can be claimed, which pays a fixed reward and moves the
// target on, so the same quest comes back harder. Progress is either a counter that other parts
// raise (kills, crafts, upgrades, disassemblies, ad views) or a record read from GameManager.
class Quests : public Component {
public:
    static constexpr int Count = 7;
    // Indexes into curProgress of the five counters, with their store keys.
    static constexpr int Kills = 1;
    static constexpr int Crafts = 3;
    static constexpr int Upgrades = 4;
    static constexpr int Disassemblies = 5;
    static constexpr int AdViews = 6;

private:
    struct Statics {
        Quests* instance { nullptr };
        std::array<std::string, Count> descrQuest {};
        std::array<int, Count> lvlQuest {};
        std::array<float, Count> statQuest = FirstTargets();
        std::array<float, Count> reward = Rewards();
        std::array<int, Count> curProgress {};
        bool isFirstEnter { true };
    };
    static Statics statics;
    static const bool resetRegistered;

public:
    static inline Quests*& instance = statics.instance;
    static inline std::array<std::string, Count>& descrQuest = statics.descrQuest;
    // Times each quest has been claimed; stored as "lvlQuest" + i.
    static inline std::array<int, Count>& lvlQuest = statics.lvlQuest;
    // Current targets; stored as "statQuest" + i.
    static inline std::array<float, Count>& statQuest = statics.statQuest;
    static inline std::array<float, Count>& reward = statics.reward;
    static inline std::array<int, Count>& curProgress = statics.curProgress;
    // The counters have not been read from the store since the process started.
    static inline bool& isFirstEnter = statics.isFirstEnter;

    // Widgets by quest, set by the scene; any may be absent.
    std::array<Button*, Count> btn {};
    std::array<GameObject*, Count> Notif {};
    std::array<Text*, Count> textReward {};
    std::array<Text*, Count> textInfo {};
    std::array<Text*, Count> textProgress {};
    std::array<Slider*, Count> slider {};
    GameObject* Panel { nullptr };

    void Awake() override;
    void OnDestroy() override;

    void OpenPanel();
    void ClosePanel();
    // Claim button m: the button is usable only while the quest is claimable.
    void Claim(int m);

    static void RefreshNotif();
    // Progress of the two record quests: completed levels and the arena record.
    static void SetReward();
    static void SetDescr();
    static bool Claimable(int i);
    static bool AnyClaimable();

    // Counts one event of counter k (Kills, Crafts, ...): adds 1, stores the counter and, except
    // for kills, refreshes the quest notice. The counters are read first if no quest panel has
    // read them yet, so a count made before the hub never overwrites the stored total.
    static void CountEvent(int k);
    // The store key of counter k, or "" when k is not a counter.
    static std::string CounterKey(int k);
    static void LoadCounters();
    static float FirstTarget(int i);

private:
    // The first targets and the rewards of the game data, the values of a fresh process.
    static std::array<float, Count> FirstTargets();
    static std::array<float, Count> Rewards();
    void ShowQuest(int i);
};
