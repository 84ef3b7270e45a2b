#pragma once

#include "platform/Component.h"
#include "platform/Math.h"

#include <string>
#include <vector>

class GameObject;
class Image;
class Text;

// The top bar of the hub and the battle: balances, the notification dots of the hub's buttons,
// the arena entry's tint, and the alert line that every part uses for short notices.
class UIScript : public Component {
    struct Statics {
        UIScript* instance { nullptr };
        bool isNotifSkill { false };
        bool isNotifQuest { false };
        bool isNotifInventory { false };
    };
    static Statics statics;
    static const bool resetRegistered;

public:
    static inline UIScript*& instance = statics.instance;
    // Notification dots: new skills to assign, a quest to claim, new items waiting in the bag.
    static inline bool& isNotifSkill = statics.isNotifSkill;
    static inline bool& isNotifQuest = statics.isNotifQuest;
    static inline bool& isNotifInventory = statics.isNotifInventory;

    // Widgets set in the scene; any of them may be absent.
    Text* goldText { nullptr };
    Text* gemText { nullptr };
    GameObject* NotifImage { nullptr };
    GameObject* NotifImageQuest { nullptr };
    GameObject* NotifImageInventory { nullptr };
    // Pictures of the arena entry, greyed while the arena is locked.
    std::vector<Image*> btnArena;

    // The alert line and its fade: shown for lifeTime seconds, fading from the colour the
    // scene gave it (clear) to transparent.
    Text* textAllert { nullptr };
    float lifeTime { 2.4f };
    float curTime { 0 };
    Color clear { 1, 1, 1, 1 };

    // The arena opens at this highest unlocked stage level.
    static constexpr int ArenaLevel = 6;
    static constexpr float AlertGrowPerFrame = 0.057142857f;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // Shows the alert line with a text; an alert still running keeps its time.
    void TextAllert(const std::string& _text);
    // The alert line of the scene's bar, for every part that has a short notice; a scene
    // without a bar logs the notice instead.
    static void Alert(const std::string& text);

private:
    void ShowBalances();
    void FadeAlert();
    bool raisedBeforeStart { false };
    bool started { false };
};
