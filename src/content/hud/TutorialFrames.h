#pragma once

#include "platform/Component.h"

#include <string>
#include <vector>

class GameObject;

// Where each step of the two tours points: the widget that a step's highlight frame wraps, by
// object name ("BtnCraft") or by path from a top object ("Canvas/HubMenu/BtnCraft"). The
// lists are data in the order of the tour texts; a part that builds a widget later points its
// step at it with SetTarget. A target that is not in the scene when the step opens is skipped
// with a log line: the step still shows its text, without a frame.
class TutorialFrames {
public:
    static constexpr const char* Hub = "Hub";
    static constexpr const char* Battle = "SampleScene";

    static const std::vector<std::string>& Targets(const std::string& scene);
    static void SetTarget(const std::string& scene, int step, const std::string& target);

    // The widget a target names, shown or hidden; null when the scene has none.
    static GameObject* Find(const std::string& target);
};

// A highlight frame that wraps its target widget whenever it is shown.
class TutorialFrame : public Component {
public:
    std::string target;
    // Canvas units of frame around the target.
    float margin { 12 };

    void OnEnable() override;
    // Fits the frame around the target; false (frame picture hidden) when there is none.
    bool Fit();
};
