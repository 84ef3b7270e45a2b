#pragma once

#include "platform/CharacterRig.h"
#include "platform/Component.h"

#include <array>
#include <string>

class CombatUnit;
class GameObject;

// Plays a figure's frames on its rig: reads what the rig is doing (idle, running, the attack
// action, a hit reaction, dying) and names the frame of the shown view's body and of every worn
// item for this moment. The rig keeps its own names (tests and the equipment read those); only
// the pictures drawn change. A boss gets its own figure in its ability's colour and an aura.
class FigureAnimator : public Component {
public:
    void LateUpdate() override;

    // The animation and frame for a moment of a rig, as the frame names write them.
    struct Frame {
        std::string animation;
        int frame { 0 };
    };
    Frame Current() const { return shown; }

private:
    void Track(CharacterRig& rig, float dt);
    void Aura(int ability, float dt);

    Frame shown { "idle", 0 };
    std::string lastAction;
    float actionTime { 0 };
    int lastHits { 0 };
    float hitTime { 0 };
    float walkTime { 0 };
    float idleTime { 0 };
    float deathTime { 0 };
    bool dying { false };
    GameObject* aura { nullptr };
    float auraTime { 0 };

    // The names last made, and what they were made of: a frame lasts several of the game's
    // frames, and every unit comes here in every one of them.
    struct Names {
        int view { -1 };
        int boss { -1 };
        Frame frame { "", -1 };
        std::string source;
        std::string body;
        std::array<std::string, CharacterRig::SlotCount> worn {};
        std::array<std::string, CharacterRig::SlotCount> slot {};
    };
    Names names;
    // "/<view>/<animation>/<frame>" of the names last made.
    std::string Suffix() const;
};
