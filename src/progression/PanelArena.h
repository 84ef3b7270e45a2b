#pragma once

#include "platform/Component.h"

class GameObject;
class Text;

// The hub's arena panel: the arena record and the start of an endless run of arena stages a
// few levels below it. Arena stage n is played at stage level 3n + 1.
class PanelArena : public Component {
public:
    // The arena opens at this highest unlocked stage level.
    static constexpr int UnlockLevel = 6;
    // The run starts this many arena levels below the record.
    static constexpr int StartBelowRecord = 3;

private:
    struct Statics {
        int startLvl { 1 };
    };
    static Statics statics;
    static const bool resetRegistered;

public:
    // The arena level the next run starts at.
    static inline int& startLvl = statics.startLvl;

    GameObject* Panel { nullptr };
    Text* txtLvl { nullptr };

    void Start() override;
    void OpenPanel();
    void Fight();

    static int StartLevel(int record);
    static int StageLevel(int arenaLevel) { return 3 * arenaLevel + 1; }
};
