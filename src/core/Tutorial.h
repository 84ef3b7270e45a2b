#pragma once

#include "platform/Component.h"
#include "platform/Routine.h"

#include <array>
#include <string>
#include <vector>

class GameObject;
class Text;

// The guided tours of the hub and of the first battle: each step highlights one area with a
// frame and explains it on a panel; the panel's next button advances. Finishing the hub tour
// also switches on saving of the profile.
class Tutorial : public Component {
    struct Statics {
        bool isOverTut { false };
        bool isOverTutBattle { false };
    };
    static Statics statics;
    static const bool resetRegistered;

public:
    // Stored as "isOverTut"; until it is set, GameGPS::Save writes nothing.
    static inline bool& isOverTut = statics.isOverTut;
    // Stored as "isOverTutBattle".
    static inline bool& isOverTutBattle = statics.isOverTutBattle;

    static constexpr int HubSteps = 10;
    static constexpr int BattleSteps = 4;
    static const std::array<const char*, HubSteps> HubTexts;
    static const std::array<const char*, BattleSteps> BattleTexts;
    // The panel grows from this scale to full size, by PopInPerFrame each frame.
    static constexpr float HiddenScale = 0.01f;
    static constexpr float PopInPerFrame = 1.f / 15.f;

    // Set in the scene.
    GameObject* Panel { nullptr };
    Text* textOnPanel { nullptr };
    // A full-screen blocker that swallows taps while the tour gets ready.
    GameObject* NonTouch { nullptr };
    // One highlight frame per step, in the order of the texts.
    std::vector<GameObject*> StageFrames;

    int stage { 0 };
    std::array<std::string, HubSteps> stageText;

    void Awake() override;
    void Start() override;
    void Update() override;

    // Shows step id, or finishes the tour once id is past the last step.
    void OpenStage(int id);
    void NextStage();

private:
    Routine StartTutorial();
    void ShowFrame(int id);
    void Finish(bool hub);
};
