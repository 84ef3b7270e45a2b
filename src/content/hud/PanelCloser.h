#pragma once

#include "platform/Component.h"

#include <functional>
#include <vector>

class GameObject;

// Escape on the keyboard and B on a gamepad close the topmost open panel of the hub, the way
// its own close button does (so that closing the quests still uploads the cloud copy, and
// closing the bag closes the upgrade panel with it). Panels are registered by the content
// that builds them; the topmost is the open one drawn last. Nothing closes while the tour
// runs or while the player types into a field.
class PanelCloser : public Component {
    struct Entry {
        Ref<GameObject> panel;
        std::function<void()> close;
    };
    struct Statics {
        std::vector<Entry> entries {};
    };
    static Statics statics;
    static const bool resetRegistered;

public:
    // Registers a panel of the current scene with what closes it (entries of earlier scenes
    // fall away with their objects).
    static void Register(GameObject* panel, std::function<void()> close);
    // The hub's closer (a builder step of "Hub", after every panel).
    static void Build();

    // The open registered panel drawn on top, or null.
    static GameObject* Topmost();
    // Whether any registered panel is open; cheaper than asking which is on top.
    static bool AnyOpen();
    // Closes it; false when no registered panel is open.
    static bool CloseTopmost();

    void Update() override;
};
